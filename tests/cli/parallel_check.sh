#!/bin/sh
# parallel_check.sh KALLISTOR_CALC: a batch split into chunks by GNU parallel answers
# byte for byte as one process does, as JSON Lines and as CSV (whose chunks each
# print the header: all but the first header line are dropped). Exit 77 (skipped)
# without GNU parallel.
calc=$1
command -v parallel > /dev/null 2>&1 || { echo "GNU parallel is not installed"; exit 77; }
parallel --version 2> /dev/null | grep -q 'GNU parallel' || { echo "no GNU parallel"; exit 77; }
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
export LANG=C
unset LC_ALL LC_MESSAGES LANGUAGE

# A few thousand circuits of every input kind, a bad line and a refused one among them.
i=0
while [ $i -lt 3000 ]; do
  v=$((100 + i % 300)); r=$((10 + i % 997)); x=$((i % 89 - 44))
  case $((i % 5)) in
  0) echo "{\"sources\": {\"preset\": \"Speziell\", \"U_q\": [[$v, 0], [230, -120], [230, 120]]}, \"line\": {\"conductors\": 3}, \"consumer_a\": {\"structure\": \"delta\", \"impedances\": [[$r, $x], [100, 0], [50, 5]]}}" ;;
  1) echo "{\"line\": {\"conductors\": 4, \"ideal\": false, \"Z_L1\": [0.5, 0.1], \"Z_L2\": [0.5, 0.1], \"Z_L3\": [0.5, 0.1], \"Z_N\": [1, 0], \"opened\": [\"N\"]}, \"consumer_b\": {\"structure\": \"star\", \"polar\": [[$r, $x], [200, 10], [300, -20]]}}" ;;
  2) echo "{\"consumer_a\": {\"structure\": \"star\", \"motor\": {\"P_el\": $((1 + i % 30)), \"cos_phi\": 0.8}}, \"display\": \"rect\"}" ;;
  3) echo "{\"consumer_b\": {\"structure\": \"delta\", \"series_rl\": [[$r, 0.1], [20, 0.2], [30, 0.3]]}}" ;;
  *) if [ $((i % 500)) -eq 4 ]; then echo "{broken"; else echo "{\"consumer_a\": {\"structure\": \"star\", \"capacitances\": [1e-6, 2.2e-6, 4.7e-6]}}"; fi ;;
  esac
  i=$((i + 1))
done > "$dir/in.jsonl"
echo '{"consumer_a": {"structure": "star", "impedances": [[0, 0], [1, 0], [1, 0]]}}' >> "$dir/in.jsonl"

status=0
compare() { # NAME: one process's answer against the chunked one
  if cmp -s "$dir/one" "$dir/split"; then
    echo "$1: the same $(wc -l < "$dir/one") lines"
  else
    echo "$1: differs"; cmp "$dir/one" "$dir/split"; status=1
  fi
}

"$calc" --batch < "$dir/in.jsonl" > "$dir/one" || status=1
parallel --pipe --keep-order --block 100k -j2 "$calc" --batch < "$dir/in.jsonl" > "$dir/split" || status=1
compare "--batch"

select=I_N.abs,U_SPA.deg,S_ges.re,sequence.A.unbalance_percent
"$calc" --csv --select $select < "$dir/in.jsonl" > "$dir/one" 2> /dev/null || status=1
parallel --pipe --keep-order --block 100k -j2 "$calc" --csv --select $select \
  < "$dir/in.jsonl" 2> /dev/null | awk 'NR == 1 || $0 != "'$select'"' > "$dir/split" || status=1
compare "--csv"

[ "$(wc -c < "$dir/in.jsonl")" -gt 300000 ] || { echo "too few chunks to compare"; status=1; }
exit $status
