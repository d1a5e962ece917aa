# shellcheck shell=bash
# In 3D mode the view window lies over the skin's screen area and moves, the
# picture changes from frame to frame, B and a click on a playlist line change
# the title line in the view,
# a drag takes the view along, it hides with the minimised skin, Escape ends
# with 0.
source "$(dirname "$0")/lib.sh"
start_display
start_disk

# The view: a 520 x 245 window of its own at the skin's (64, 91).
view_id() {
  local id
  # The program's own windows only: a window manager adds frames of the same size.
  for id in $(xdotool search --classname musicdisk); do
    if xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3} END {exit !(w == 520 && h == 245 && m == "IsViewable")}'; then
      echo "$id"
      return
    fi
  done
}
view_position() {
  local id
  id=$(view_id)
  [ -n "$id" ] || return 0
  xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}
check_view_over_skin() {
  local sx sy vx vy
  read -r sx sy < <(window_position)
  read -r vx vy < <(view_position)
  [ -n "$vx" ] || fail "no view window"
  [ $((vx - sx)) = 64 ] && [ $((vy - sy)) = 91 ] || fail "view at $vx,$vy over a skin at $sx,$sy ($1)"
}
check_view_over_skin "at start"

# true when the title line's own pixels (its exact colour) differ between two
# screenshots: the effect may cross the line's rectangle, never in that colour.
title_changed() {
  local a b
  for f in "$1" "$2"; do
    convert "$f" -crop 300x17+81+101 +repage -fill black +opaque "#C6CED0" -fill white -opaque "#C6CED0" "$f.title.png"
  done
  a=$(convert "$1.title.png" -format "%[fx:mean]" info:)
  [ "$a" != 0 ] || fail "no title line in the view"
  b=$(compare -metric AE "$1.title.png" "$2.title.png" null: 2>&1 || true)
  [ "${b%% *}" != "0" ]
}

shoot "$WORK/one.png"
wait_until 'shoot "$WORK/two.png"; differ "$WORK/one.png" "$WORK/two.png" 520x245+64+91' 5 ||
  fail "the view does not change from frame to frame"
# Outside the view the skin stays as it is.
! differ "$WORK/one.png" "$WORK/two.png" 60x60+0+400 || fail "the skin changed outside the view"
# The view shows the picture, not the skin's own black-free screen: many colours.
colours=$(convert "$WORK/one.png" -crop 520x245+64+91 +repage -format %k info:)
[ "$colours" -gt 200 ] || fail "the view shows only $colours colours"

# The title line sits at the view's top left.
shoot "$WORK/before.png"
xdotool key b
wait_until 'shoot "$WORK/after.png"; title_changed "$WORK/before.png" "$WORK/after.png"' 5 ||
  fail "the title line did not change on B"

# A click on the line below the current one, through the view window, picks that tune.
sleep 1.5  # the list has glided back to rest
shoot "$WORK/before.png"
click_skin $((64 + 300)) $((91 + 101 + 16 + 8))
wait_until 'shoot "$WORK/after.png"; title_changed "$WORK/before.png" "$WORK/after.png"' 5 ||
  fail "a click on a playlist line did not pick it"
shoot "$WORK/later.png"
! title_changed "$WORK/after.png" "$WORK/later.png" || fail "the title line changes by itself"

# Pressed inside the view left of every playlist line, the skin is dragged and the view follows.
read -r x0 y0 < <(window_position)
xdotool mousemove $((x0 + 100)) $((y0 + 140)) mousedown 1
sleep 0.2
xdotool mousemove $((x0 + 130)) $((y0 + 160))
sleep 0.2
xdotool mousemove $((x0 + 160)) $((y0 + 180))
sleep 0.3
xdotool mouseup 1
wait_until 'read -r x1 y1 < <(window_position); [ $((x1 - x0)) = 60 ] && [ $((y1 - y0)) = 40 ]' 5 ||
  fail "moved by $((x1 - x0)),$((y1 - y0)) instead of 60,40"
check_view_over_skin "after a drag"

quit_with_escape

# Under a window manager the view goes with the minimised skin and comes back with it.
start_window_manager
start_disk
check_view_over_skin "under a window manager"
view=$(view_id)
xprop -id "$view" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the view is in the task list"
# Activating the skin with a click outside the view keeps the view on top.
click_skin 300 460
sleep 0.5
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk '{for (i = 5; i <= NF; i++) print $i}')
skin_at=$(echo "$stacking" | grep -n -i "$(printf '0x%x' "$WINDOW")\$" | cut -d: -f1)
view_at=$(echo "$stacking" | grep -n -i "$(printf '0x%x' "$view")\$" | cut -d: -f1)
[ -n "$skin_at" ] && [ -n "$view_at" ] && [ "$view_at" -gt "$skin_at" ] ||
  fail "the view is not above the skin: $(echo $stacking)"
click_skin 570 40
wait_until '[ -z "$(view_position)" ]' 5 || fail "the view stays while the skin is minimised"
xdotool windowactivate "$WINDOW"
sleep 0.5
check_view_over_skin "after the restore"
quit_with_escape
if grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$WORK/disk.err"; then fail "unexpected output"; fi
echo "view in 3D mode: ok"
