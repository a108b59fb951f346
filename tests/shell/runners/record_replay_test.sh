#!/usr/bin/env bash
# Record and replay: a desktop session under a virtual X display, played with xdotool and recorded
# with --record, then replayed by the headless runner from the script it wrote. The scenes, sounds and
# bridge actions of the two event logs must agree, frame for frame. Skipped (exit 77) when Xvfb or
# xdotool is missing.
#   record_replay_test.sh HOSPITAL_EXECUTABLE WORK_DIR
set -uo pipefail
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
exe=$1
work=$2/record-replay
rm -rf "$work"
mkdir -p "$work/home"
# A fresh install on both sides: the replay starts from fresh settings too.
export HOME=$work/home XDG_DATA_HOME=$work/home/data

fail() {
    echo "FAIL: $*"
    echo "--- game output (last lines) ---"
    tail -n 30 "$work/game.log" 2>/dev/null
    exit 1
}

start_xvfb
# The desktop records on the wall clock. Under the sanitizers a frame can take many times its 1/60 s and
# the recorded run's last frames (the quit) no longer line up with the replay's: the comparison is left to
# the plain build, where it is exact; the sanitizer runs still cover the recorder's code through the
# script parser's tests.
if [ -n "${ASAN_OPTIONS:-}" ] || [ -n "${TSAN_OPTIONS:-}" ]; then
    echo "SKIP: the record and replay comparison runs on the plain build"
    exit 77
fi

# As in the desktop test: the X11 GL driver's allocations cannot be attributed under ASan.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# While recording, the game's clock moves one frame interval a frame: where frames take longer than
# that, game time runs slower than the wall's, so the pauses between the player's moves can stretch.
slow=1
pause() { sleep "$(awk -v s="$1" -v f="$slow" 'BEGIN { print s * f }')"; }

recorded=$work/session.script
"$exe" --size 800x600 --mute --seed 5 --record "$recorded" --log "$work/desktop.jsonl" >"$work/game.log" 2>&1 &
game_pid=$!
has_scene() { grep -q "\"type\":\"scene\",\"name\":\"$1\"" "$work/desktop.jsonl" 2>/dev/null; }
wait_for 30 has_scene Welcome || fail "the splash did not hand over to the lobby"
window=$(timeout 20 xdotool search --sync --name '^Hospital' | head -n1)
[ -n "$window" ] || fail "no window named Hospital"
# The session: the title's sign (pixel 462 297), a drag through the floors and back, the reception's
# candy desk (pixel 196 362) to the treatment room, the back key, a Ctrl-drag (two fingers), the
# menu key, minimising and restoring.
pause 1
xdotool mousemove --window "$window" 462 297 click 1
# The ride to the roof and back ends with the nurse's greeting.
wait_for $((30 * slow)) grep -q 'playEffect sound/dub/34.mp3' "$work/desktop.jsonl" || fail "the title ride did not end"
pause 1
xdotool mousemove --window "$window" 400 450 mousedown 1 sleep 0.1 mousemove --window "$window" 400 350 \
    sleep 0.1 mousemove --window "$window" 400 250 sleep 0.1 mouseup 1
pause 1
xdotool mousemove --window "$window" 400 250 mousedown 1 sleep 0.1 mousemove --window "$window" 400 350 \
    sleep 0.1 mousemove --window "$window" 400 450 sleep 0.1 mouseup 1
pause 1.5
xdotool mousemove --window "$window" 196 362 click 1
wait_for $((10 * slow)) has_scene Heal || fail "the click on the patient did not lead to the treatment room"
pause 3
xdotool mousemove --window "$window" 300 300 keydown ctrl sleep 0.1 mousedown 1 sleep 0.1 \
    mousemove --window "$window" 330 320 sleep 0.1 mouseup 1 sleep 0.1 keyup ctrl
xdotool key F1
xdotool key Escape
pause 2
xdotool windowunmap --sync "$window"
wait_for $((10 * slow)) grep -q "D/hospital: background" "$work/game.log" || fail "minimising did not send the game to the background"
pause 1
xdotool windowmap --sync "$window"
wait_for $((10 * slow)) grep -q "D/hospital: foreground" "$work/game.log" || fail "restoring did not bring the game back"
pause 2
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the desktop's exit status was $status"
grep -q "^quit$" "$recorded" || fail "the recording has no end"
grep -q "^next down" "$recorded" || fail "the recording has no touch"
grep -q "^next key back" "$recorded" || fail "the recording has no back key"
grep -q "^next background" "$recorded" || fail "the recording has no background"

"$exe" --headless --script "$recorded" --seed 5 --size 800x600 --log "$work/replay.jsonl" \
    >"$work/replay.log" 2>&1 || { cat "$work/replay.log"; fail "the replay did not pass"; }

# Scenes, sounds and bridge actions, with their frames and times.
pick() { grep -E '"type":"(scene|sound|bridge)"' "$1"; }
pick "$work/desktop.jsonl" >"$work/desktop.events"
pick "$work/replay.jsonl" >"$work/replay.events"
count=$(wc -l <"$work/desktop.events")
[ "$count" -gt 10 ] || fail "the desktop logged only $count scenes, sounds and bridge actions"
grep -q '"name":"Heal"' "$work/replay.events" || fail "the replay never reached the treatment room"
if ! diff -u "$work/desktop.events" "$work/replay.events" >"$work/events.diff"; then
    head -n 40 "$work/events.diff"
    fail "the replay's event log differs from the recorded run's"
fi
echo "PASS: $(wc -l <"$recorded") recorded lines replayed; $count scenes, sounds and bridge actions agree frame for frame"
