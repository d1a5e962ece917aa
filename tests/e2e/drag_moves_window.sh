# shellcheck shell=bash
# Pressing on the skin outside every control drags the whole window, with and
# without a window manager; the window manager's close ends the program.
source "$(dirname "$0")/lib.sh"
start_display
drag_once() {
  local x0 y0 x1 y1
  read -r x0 y0 < <(window_position)
  # In the playlist band left of every line: no entry is hit, so the press drags.
  xdotool mousemove $((x0 + 100)) $((y0 + 140)) mousedown 1
  sleep 0.2
  xdotool mousemove $((x0 + 130)) $((y0 + 160))
  sleep 0.2
  xdotool mousemove $((x0 + 160)) $((y0 + 180))
  sleep 0.3
  xdotool mouseup 1
  wait_until 'read -r x1 y1 < <(window_position); [ $((x1 - x0)) = 60 ] && [ $((y1 - y0)) = 40 ]' 5 ||
    fail "moved by $((x1 - x0)),$((y1 - y0)) instead of 60,40 ($1)"
}
start_disk --forcegdi
drag_once "no window manager"
quit_with_escape

start_window_manager
start_disk --forcegdi
drag_once "openbox"
# The window manager's close ends the program through its own WM_DESTROY.
xdotool key alt+F4
wait_exit 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the window manager's close"
echo "drag: ok"
