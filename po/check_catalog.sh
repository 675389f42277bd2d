#!/bin/sh
# Checks the English catalog against the sources: every text the sources mark has a
# translation, none is fuzzy, and the catalog holds no translation of a text the
# sources no longer mark (which would also show a text marked in a way xgettext cannot
# see, so that its translation would never be extracted again).
# Usage: check_catalog.sh SOURCE_DIR WORK_DIR
set -eu
source_dir=$1
work=$2
catalog=$source_dir/po/en.po
mkdir -p "$work"
find "$source_dir/src" -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$work/sources"
# The German dialog texts break their lines with \r, as the window shows them; msgfmt
# warns about each of them.
quiet() { grep -v "should not contain the '\\\\r' escape sequence" || true; }
xgettext --language=C++ --from-code=UTF-8 --keyword=i18n --keyword=i18nc:1c,2 \
    --keyword=I18N_NOOP --keyword=I18NC_NOOP:1c,2 --force-po --files-from="$work/sources" \
    -o "$work/kallistor.pot" 2>&1 | quiet
msgmerge --quiet --no-fuzzy-matching -o "$work/en-merged.po" "$catalog" "$work/kallistor.pot" 2>&1 | quiet
statistics=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$work/en-merged.po" 2>&1 | quiet)
echo "en.po: $statistics"
case $statistics in
*untranslated* | *fuzzy*)
    echo "Texts without an English translation:" >&2
    msgattrib --untranslated "$work/en-merged.po" 2>/dev/null | grep -A1 '^msgid' | head -n 80 >&2
    msgattrib --only-fuzzy "$work/en-merged.po" 2>/dev/null | grep -A1 '^msgid' | head -n 40 >&2
    exit 1
    ;;
esac
own_statistics=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$catalog" 2>&1 | quiet)
case $own_statistics in
*fuzzy*) echo "po/en.po: $own_statistics" >&2; exit 1 ;;
esac
if grep -q '^#~ msgid' "$work/en-merged.po"; then
    echo "po/en.po translates texts the sources do not mark (or mark so xgettext cannot see):" >&2
    grep '^#~ msgid' "$work/en-merged.po" | head -n 40 >&2
    exit 1
fi
