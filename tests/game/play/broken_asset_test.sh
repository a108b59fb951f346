#!/usr/bin/env bash
# One row of the broken-asset table: the whole-game play on a copy of the asset tree with one file
# removed or truncated to half its size.
#   broken_asset_test.sh HOSPITAL ASSETS SCRIPT WORK remove|truncate FILE [unlogged]
# Passes when the game neither crashes nor hangs, logs the damaged file by name (unless "unlogged"),
# and the play either passes or stops at an expectation (the missing piece may be what it looks for).
set -uo pipefail
hospital=$1 assets=$2 script=$3 work=$4 damage=$5 file=$6 logged=${7:-logged}

rm -rf "$work"
mkdir -p "$work"
cp -r "$assets" "$work/assets" || exit 1
target=$work/assets/$file
[ -f "$target" ] || { echo "no $file in the asset tree"; exit 1; }
case $damage in
remove) rm "$target" ;;
truncate) truncate -s $(( $(stat -c %s "$target") / 2 )) "$target" ;;
*) echo "unknown damage $damage"; exit 1 ;;
esac

cd "$work"
# The limit guards against a hang: the play takes a few seconds, under ASan a minute.
timeout 600 "$hospital" --headless --script "$script" --assets "$work/assets" --seed 3 \
    --log "$work/play.jsonl" --draw-captured-only 2> "$work/stderr.txt"
status=$?
tail -n 5 "$work/stderr.txt"
case $status in
0) echo "the play passed with $file ${damage}d" ;;
1) echo "the play stopped at an expectation with $file ${damage}d (allowed)" ;;
124) echo "FAIL: the game hung with $file ${damage}d"; exit 1 ;;
*) echo "FAIL: exit status $status with $file ${damage}d (a crash?)"; exit 1 ;;
esac
name=$(basename "$file")
[ "$logged" = unlogged ] && exit 0
# No "grep -q" at the end of a pipe: under pipefail its early exit fails the grep before it.
grep -F '"type":"log"' "$work/play.jsonl" | grep -F "$name" > "$work/named.txt"
if [ ! -s "$work/named.txt" ]; then
    echo "FAIL: no log line names $name"
    exit 1
fi
head -n 3 "$work/named.txt"
exit 0
