#!/bin/sh
# Cuts ICU's data package down to what the statically linked drivers use and writes it as an object
# file that defines ICU's data entry point, in place of the full package in libicudata.a (some 30 MB
# a program): the converter aliases and the single-byte code pages, the root and English locale
# data, and the tables that number and message formatting read (the currency tables among them:
# a message's number argument builds a number format, which loads them) and the break rules that
# wrap text into lines (with the dictionaries their root table names: ICU refuses a package without).
#
#     make_icu_subset.sh WORK_DIR OUTPUT.o
set -eu
work=$1
out=$2
archive=$(for d in /usr/lib/x86_64-linux-gnu /usr/lib64 /usr/lib; do [ -f "$d/libicudata.a" ] && echo "$d/libicudata.a" && break; done)
[ -n "$archive" ] || { echo "make_icu_subset: no libicudata.a" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
cd "$work"
ar x "$archive"
member=$(ls *_dat.o)
package=${member%_dat.o}                     # icudt72l
entry=$(nm "$member" | awk '/ R icudt.*_dat$/ { sub(/_dat$/, "", $3); print $3 }')   # icudt72
objcopy -O binary -j .rodata "$member" "$package.dat"
icupkg -l "$package.dat" > all.txt
grep '\.cnv$' all.txt > converters.txt
mkdir -p cnv
icupkg -x converters.txt -d cnv "$package.dat"
# What stays: items below 16 KB among the converters (the single-byte code pages), and the named
# locale and formatting tables; every other subtree (break rules, collation, names of languages ...)
# goes.
keep() {
    case $1 in
        curr/root.res|curr/en.res|curr/pool.res|curr/res_index.res|curr/supplementalData.res) return 0 ;;
        brkitr/root.res|brkitr/en.res|brkitr/en_US.res|brkitr/en_US_POSIX.res|brkitr/res_index.res) return 0 ;;
        brkitr/*.brk|brkitr/*.dict) return 0 ;;
        */*) return 1 ;;
        cnvalias.icu|root.res|en.res|en_US.res|en_001.res|res_index.res|pool.res|likelySubtags.res) return 0 ;;
        numberingSystems.res|plurals.res|pluralRanges.res|supplementalData.res|metadata.res) return 0 ;;
        icuver.res|icustd.res|keyTypeData.res|currencyNumericCodes.res|dayPeriods.res) return 0 ;;
        *.cnv) [ "$(stat -c %s "cnv/$1")" -lt 16384 ] ;;
        *) return 1 ;;
    esac
}
: > remove.txt
while read -r item; do keep "$item" || echo "$item" >> remove.txt; done < all.txt
# Small converters that extend a big one go as well. icupkg names the items after the output file,
# so the subset is written under the package's own name (ICU looks items up as "icudt72l/...").
mkdir -p subset
if ! icupkg -r remove.txt "$package.dat" "subset/$package.dat" 2> missing.txt; then
    sed -n 's/^Item \([^ ]*\) depends on missing item .*/\1/p' missing.txt >> remove.txt
    rm -f "subset/$package.dat"
    icupkg -r remove.txt "$package.dat" "subset/$package.dat"
fi
(cd subset && icupkg -l "$package.dat" | grep -qx root.res) ||
    { echo "make_icu_subset: the subset has no root locale data" >&2; exit 1; }
genccode -a gcc -e "$entry" -d . "subset/$package.dat"
cc -c -o "$out" "${package}_dat.S"
