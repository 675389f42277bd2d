#!/bin/sh
# Checks that the English catalog translates every text the sources mark, and nothing
# fuzzy: collects the marked texts as the kallistor_pot target does, merges the
# catalog with them and asks msgfmt for its statistics.
# Usage: check_catalog.sh SOURCE_DIR WORK_DIR
set -eu
source_dir=$1
work=$2
mkdir -p "$work"
find "$source_dir/src" -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$work/sources"
xgettext --language=C++ --from-code=UTF-8 --keyword=i18n --keyword=i18nc:1c,2 \
    --keyword=I18N_NOOP --keyword=I18NC_NOOP:1c,2 --force-po --files-from="$work/sources" \
    -o "$work/kallistor.pot"
msgcat -o "$work/en-joined.po" "$source_dir"/po/en*.po
msgmerge --quiet --no-fuzzy-matching -o "$work/en-merged.po" "$work/en-joined.po" "$work/kallistor.pot"
statistics=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$work/en-merged.po" 2>&1)
echo "en.po: $statistics"
case $statistics in
*untranslated* | *fuzzy*)
    echo "Texts without an English translation:" >&2
    msgattrib --untranslated --only-fuzzy "$work/en-merged.po" >&2 || true
    msgattrib --untranslated "$work/en-merged.po" | grep -A1 '^msgid' | head -n 80 >&2
    exit 1
    ;;
esac
# Each part on its own: no fuzzy entry. Two parts that translate one text differently
# are joined by msgcat into a fuzzy entry marked with #-#-#-#-#.
for part in "$source_dir"/po/en*.po; do
    part_statistics=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$part" 2>&1)
    case $part_statistics in
    *fuzzy*) echo "$part: $part_statistics" >&2; exit 1 ;;
    esac
done
if grep -q '#-#-#-#-#' "$work/en-joined.po"; then
    echo "two parts translate a text differently:" >&2
    grep -B3 '#-#-#-#-#' "$work/en-joined.po" | head -n 40 >&2
    exit 1
fi
