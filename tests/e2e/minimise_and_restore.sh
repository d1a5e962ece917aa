# shellcheck shell=bash
# The minimise button iconifies the skin under a window manager; activating it
# again brings it back and the skin moves again. Without a window manager
# nothing iconifies, and the skin goes on moving where it is.
source "$(dirname "$0")/lib.sh"
map_state() { xwininfo -id "$WINDOW" | awk '/Map State/ {print $3}'; }
still_moving() {
  shoot "$WORK/a.png"
  wait_until 'shows_change "$WORK/a.png" 640x480+0+0' 5 || fail "the skin stands still ($1)"
}

start_display
start_disk --forcegdi
click_skin 570 40
sleep 0.3
[ "$(map_state)" = IsViewable ] || fail "hidden without a window manager"
still_moving "after minimising without a window manager"
quit_with_escape

start_window_manager
start_disk --forcegdi
[ "$(map_state)" = IsViewable ] || fail "not shown"
click_skin 570 40
wait_until '[ "$(map_state)" = IsUnMapped ]' 5 || fail "not minimised: $(map_state)"
xdotool windowactivate "$WINDOW"
wait_until '[ "$(map_state)" = IsViewable ]' 5 || fail "not restored: $(map_state)"
still_moving "after the restore"
click_skin 590 40
wait_exit 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the close button"
echo "minimise and restore: ok"
