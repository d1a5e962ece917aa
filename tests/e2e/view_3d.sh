# In 3D mode the view window lies over the skin's screen area and moves, the
# picture changes from frame to frame, B changes the title line in the view,
# a drag takes the view along, it hides with the minimised skin, Escape ends
# with 0.
source "$(dirname "$0")/lib.sh"
start_display
start_disk

# The view: a 520 x 245 window of its own at the skin's (64, 91).
view_position() {
  local id
  for id in $(xwininfo -root -tree | awk '/ 520x245\+/ {print $1}'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
      return
    fi
  done
}
check_view_over_skin() {
  local sx sy vx vy
  read -r sx sy < <(window_position)
  read -r vx vy < <(view_position)
  [ -n "$vx" ] || fail "no view window"
  [ $((vx - sx)) = 64 ] && [ $((vy - sy)) = 91 ] || fail "view at $vx,$vy over a skin at $sx,$sy ($1)"
}
check_view_over_skin "at start"

shoot "$WORK/one.png"
sleep 0.3
shoot "$WORK/two.png"
differ "$WORK/one.png" "$WORK/two.png" 520x245+64+91 || fail "the view does not change from frame to frame"
# Outside the view the skin stays as it is.
! differ "$WORK/one.png" "$WORK/two.png" 60x60+0+400 || fail "the skin changed outside the view"
# The view shows the picture, not the skin's own black-free screen: many colours.
colours=$(convert "$WORK/one.png" -crop 520x245+64+91 +repage -format %k info:)
[ "$colours" -gt 200 ] || fail "the view shows only $colours colours"

# The title line sits at the view's top left.
shoot "$WORK/before.png"
xdotool key b
sleep 0.5
shoot "$WORK/after.png"
differ "$WORK/before.png" "$WORK/after.png" 300x17+81+101 || fail "the title line did not change on B"

# Pressed inside the view left of every playlist line, the skin is dragged and the view follows.
read -r x0 y0 < <(window_position)
xdotool mousemove $((x0 + 100)) $((y0 + 140)) mousedown 1
sleep 0.2
xdotool mousemove $((x0 + 130)) $((y0 + 160))
sleep 0.2
xdotool mousemove $((x0 + 160)) $((y0 + 180))
sleep 0.3
xdotool mouseup 1
sleep 0.5
read -r x1 y1 < <(window_position)
[ $((x1 - x0)) = 60 ] && [ $((y1 - y0)) = 40 ] || fail "moved by $((x1 - x0)),$((y1 - y0)) instead of 60,40"
check_view_over_skin "after a drag"

quit_with_escape

# Under a window manager the view goes with the minimised skin and comes back with it.
start_window_manager
start_disk
check_view_over_skin "under a window manager"
click_skin 570 40
sleep 0.5
[ -z "$(view_position)" ] || fail "the view stays while the skin is minimised"
xdotool windowactivate "$WINDOW"
sleep 0.5
check_view_over_skin "after the restore"
quit_with_escape
if grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$WORK/disk.err"; then fail "unexpected output"; fi
echo "view in 3D mode: ok"
