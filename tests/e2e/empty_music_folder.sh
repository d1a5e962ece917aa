# shellcheck shell=bash
# With no tunes the skin, the scroller and the controls still work; tune moves
# and clicks in the playlist do nothing, and nothing crashes.
source "$(dirname "$0")/lib.sh"
start_display
TUNES=0 start_disk --forcegdi
xdotool key b Down Up Prior Next y c v x r
click_skin 300 200
click_skin 550 110
click_skin 300 430
sleep 0.5
kill -0 "$DISK_PID" 2>/dev/null || fail "the program ended"
# Nothing plays, so the scroller waits; the pointer over its right half winds it on.
read -r x y < <(window_position)
xdotool mousemove $((x + 560)) $((y + 310))
shoot "$WORK/a.png"
wait_until 'shows_change "$WORK/a.png" 520x20+64+305' 5 || fail "the scroller does not move"
quit_with_escape
echo "empty music folder: ok"
