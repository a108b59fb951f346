#!/usr/bin/env bash
# A script that fails: exit status 1, the failing line, the log's last entries, and the screen in
# SCRIPTNAME-failure.png in the working folder.
#   failed_script_test.sh HOSPITAL_EXECUTABLE SCRIPT WORK_DIR
set -uo pipefail
exe=$1 script=$2 work=$3/failed-script
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
"$exe" --headless --demo --script "$script" --draw-captured-only >out.txt 2>&1
status=$?
fail() { echo "FAIL: $*"; cat out.txt; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -q "demo_unmet.script:6: expect scene Nowhere: found scene Demo" out.txt || fail "no failing line"
grep -q "The log's last entries:" out.txt || fail "no log entries"
grep -q '"type":"log","tag":"demo","text":"demo: tapped"' out.txt || fail "the entries miss the tap"
[ -s demo_unmet-failure.png ] || fail "no picture of the screen"
echo "PASS: the failure says where, shows the log's last entries and leaves demo_unmet-failure.png"
