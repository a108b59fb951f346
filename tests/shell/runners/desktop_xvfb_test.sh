#!/usr/bin/env bash
# The desktop under a virtual X display. The engine's demo (--demo): it starts, draws, answers a click
# on the demo's button, the back and menu keys, F3, a Ctrl-drag as two fingers and F11 there and back,
# and quits cleanly on SIGTERM. Then the game: the splash fades to the lobby, the title's sign starts
# play, a click on a reception patient goes through the hand-over to the treatment room, Escape, F1
# and minimising leave it running, and it quits cleanly.
#   desktop_xvfb_test.sh HOSPITAL_EXECUTABLE WORK_DIR
set -uo pipefail
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
exe=$1
work=$2/desktop-xvfb
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "FAIL: $*"
    echo "--- game output ---"
    cat "$work/game.log" 2>/dev/null
    exit 1
}

start_xvfb
echo "display $DISPLAY"

# Under ASan the X11 GL driver and D-Bus leave allocations whose libraries are unloaded before the
# leak check, so nothing can be attributed or suppressed by name: leak checking stays with the
# in-process harness tests, which run the same scene code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$exe" --demo --size 800x600 --mute --log "$work/events.jsonl" >"$work/game.log" 2>&1 &
game_pid=$!

wait_for 30 grep -q "first frame drawn" "$work/game.log" || fail "no frame was drawn"
grep -q "D/hospital: window 800 x 600 pixels" "$work/game.log" || fail "the window is not 800 x 600"
calls=$(sed -n 's/.*first frame drawn: \([0-9]*\) draw calls.*/\1/p' "$work/game.log")
[ "${calls:-0}" -gt 0 ] || fail "the first frame made no draw call"

window=$(timeout 20 xdotool search --sync --name '^Hospital' | head -n1)
[ -n "$window" ] || fail "no window named Hospital"

# The demo's button is at (512, 230) in design points; at 800 x 600 the scale is 600/768, so it sits
# at pixel (400, 600 - 230 * 600/768) = (400, 420).
xdotool mousemove --window "$window" 400 420 click 1
wait_for 10 grep -q "D/demo: demo: tapped" "$work/game.log" || fail "the click did not reach the button"

# Escape and F1 are the device's back and menu keys: the demo layer logs each.
xdotool key Escape
wait_for 10 grep -q "D/demo: demo: back key" "$work/game.log" || fail "Escape did not reach the back key"
xdotool key F1
wait_for 10 grep -q "D/demo: demo: menu key" "$work/game.log" || fail "F1 did not reach the menu key"

# F3 turns the frame statistics on; once a second they reach the window title.
xdotool key F3
title_has_stats() { xdotool getwindowname "$window" | grep -q "FPS"; }
wait_for 10 title_has_stats || fail "F3 did not show the frame statistics (title: $(xdotool getwindowname "$window"))"

# A Ctrl-drag is two fingers, the second mirrored about the window centre. It starts on empty sky at
# pixel (150, 150), design (192, 576), so its mirror is at pixel (650, 450), design (832, 192): no
# button takes either finger and both reach the demo layer. The pauses let a frame pass between the
# steps: the loop reads Ctrl from SDL's key state, which already holds the release when all the
# events arrive in one frame.
xdotool mousemove --window "$window" 150 150 keydown ctrl sleep 0.1 mousedown 1 sleep 0.1 \
    mousemove --window "$window" 180 170 sleep 0.1 mousemove --window "$window" 230 200 sleep 0.1 \
    mouseup 1 sleep 0.1 keyup ctrl
wait_for 10 grep -q "D/demo: demo: two fingers moving" "$work/game.log" || fail "the Ctrl-drag did not reach the demo as two fingers"

# F11 goes full screen and F11 again comes back: the game lives through both, goes on drawing (the
# statistics line comes once a second) and, back in its window, a click still finds the button.
stats_lines() { grep -c "D/Stats: FPS" "$work/game.log"; }
for press in 1 2; do
    before=$(stats_lines)
    xdotool key F11
    drawing_on() { [ "$(stats_lines)" -gt "$before" ]; }
    wait_for 10 drawing_on || fail "no frame statistics after F11 number $press"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended after F11 number $press"
done
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after the keys"
taps_before=$(grep -c "D/demo: demo: tapped" "$work/game.log")
xdotool mousemove --window "$window" 400 420 click 1
tapped_again() { [ "$(grep -c "D/demo: demo: tapped" "$work/game.log")" -gt "$taps_before" ]; }
wait_for 10 tapped_again || fail "after F11 twice the click no longer reaches the button"

kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q "D/hospital: quit" "$work/game.log" || fail "no clean quit"
grep -q '"type":"scene","name":"Demo"' "$work/events.jsonl" || fail "the event log has no scene entry"
echo "demo: drew $calls draw calls; answered the click, Escape, F1, F3, a Ctrl-drag, F11 twice and a click after it; quit cleanly"

# The game itself, as a new player meets it.
events=$work/game-events.jsonl
"$exe" --size 800x600 --mute --log "$events" >"$work/game.log" 2>&1 &
game_pid=$!
has_scene() { grep -q "\"type\":\"scene\",\"name\":\"$1\"" "$events" 2>/dev/null; }
wait_for 30 has_scene Welcome || fail "the splash did not hand over to the lobby"
window=$(timeout 20 xdotool search --sync --name '^Hospital' | head -n1)
[ -n "$window" ] || fail "no window named Hospital"
# The title: click the "begin" sign, design (591, 388), pixel (591 * 600/768, 600 - 388 * 600/768) =
# (462, 297), once it shows (bridge 19); the camera rides to the roof and back (4.2 s of game time, which
# the nurse's "34" ends). Then click the candy desk of the reception, design (251, 304), pixel (196, 362).
# Each waits for what the game says rather than a fixed time: under ASan on a busy machine a frame can
# take many times its 1/60 s.
wait_for 60 grep -q '"type":"bridge","code":19' "$events" || fail "the title did not show"
sleep 0.5
xdotool mousemove --window "$window" 462 297 click 1
wait_for 60 grep -q 'playEffect sound/dub/34.mp3' "$events" || fail "the title ride did not end"
sleep 0.5
xdotool mousemove --window "$window" 196 362 click 1
wait_for 30 has_scene Heal || fail "the click on the patient did not lead to the treatment room"
grep -q '"type":"scene","name":"Middle"' "$events" || fail "no hand-over scene on the way"
xdotool key Escape
xdotool key F1
# Without a window manager nothing minimises; taking the window off the screen and back is what
# minimising does to it.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool windowunmap --sync "$window"
wait_for 10 grep -q "D/hospital: background (minimised)" "$work/game.log" || fail "minimising did not send the game to the background"
xdotool windowmap --sync "$window"
wait_for 10 grep -q "D/hospital: foreground" "$work/game.log" || fail "restoring did not bring the game back"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after the keys or minimising"
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game's exit status was $status after SIGTERM"
grep -q "D/hospital: quit" "$work/game.log" || fail "the game did not quit cleanly"
echo "PASS: the demo, and the game from the splash through the lobby and the hand-over to the treatment room; keys, minimising and quitting"
