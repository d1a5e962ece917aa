# shellcheck shell=bash
# The disk at --scale 2 beside the same disk at --scale 1, on a 1600 x 1200
# display: a 1280 x 960 window whose outline is the 1x outline doubled, the
# picture the 1x picture enlarged pixel for pixel outside the glass (which
# moves with the clock), the 3D view enlarged nearest pixel and sitting on the
# glass, a click on a doubled playlist line plays that tune, a drag moves the
# window by screen pixels; without --scale, GDK_SCALE or else Xft.dpi counts
# as far as the screen holds the window. Usage: scale_two.sh PROGRAM SOURCE MODE SHAPE_RECTS
source "$(dirname "$0")/lib.sh"
MODE=$3
SHAPE_RECTS=$4
ARGS=()
[ "$MODE" = 2d ] && ARGS=(--forcegdi)
# A black root: where the outline cuts the skin away, both scales show the same.
# No reset when the last client leaves: the X resources set below must stay.
SCREEN=1600x1200 start_display -br

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# shoot_at FILE S: the skin window at scale S as seen on the screen.
shoot_at() {
  local x y
  read -r x y _ _ < <(geometry "$WINDOW")
  import -window root -crop "$((640 * $2))x$((480 * $2))+$x+$y" +repage "$1"
}

# The 3D view: the window of 520 x 245 at scale S; its id.
view_window() {
  xwininfo -root -tree | awk -v size="$((520 * $1))x$((245 * $1))+" 'index($0, size) { print $1; exit }'
}

# title_at S: the title line's strip at scale S, once it holds still, as raw pixels in $WORK/title-S.rgb.
title_at() {
  local a b=none
  for _ in $(seq 25); do
    a=$b
    shoot_at "$WORK/t.png" "$1"
    convert "$WORK/t.png" -crop "$((350 * $1))x$((16 * $1))+$((120 * $1))+$((101 * $1))" +repage \
      "rgb:$WORK/title-$1.rgb"
    b=$(md5sum <"$WORK/title-$1.rgb")
    [ "$a" = "$b" ] && return 0
    sleep 0.2
  done
  fail "the title line does not hold still at scale $1"
}

# --- 1x: the reference
start_disk "${ARGS[@]}" --scale 1
read -r _ _ w h < <(geometry "$WINDOW")
[ "$w x $h" = "640 x 480" ] || fail "at scale 1 the window is ${w}x${h}"
if ! "$SHAPE_RECTS" "$WINDOW" >"$WORK/shape-1" || [ ! -s "$WORK/shape-1" ]; then fail "no outline at scale 1"; fi
shoot_at "$WORK/one.png" 1
# The tune a click on the line above the current one picks, once the list has
# settled. In 3D mode the title line moves with the clock: there the click at
# scale 2 need only change it.
if [ "$MODE" = 2d ]; then
  title_at 1
  sleep 1
  click_skin 360 182
  title_at 1
  mv "$WORK/title-1.rgb" "$WORK/clicked-title-1.rgb"
fi
quit_with_escape

# --- 2x
start_disk "${ARGS[@]}" --scale 2
read -r x0 y0 w h < <(geometry "$WINDOW")
[ "$w x $h" = "1280 x 960" ] || fail "at scale 2 the window is ${w}x${h}"
"$SHAPE_RECTS" "$WINDOW" >"$WORK/shape-2"
awk '{ print 2 * $1, 2 * $2, 2 * $3, 2 * $4 }' "$WORK/shape-1" | diff -q - "$WORK/shape-2" >/dev/null ||
  fail "the outline at scale 2 is not the outline at scale 1 doubled ($(wc -l <"$WORK/shape-1") and $(wc -l <"$WORK/shape-2") rectangles)"
shoot_at "$WORK/two.png" 2

# Outside the glass, the picture is the 1x picture with every pixel a 2 x 2 block.
convert "$WORK/one.png" -sample 200% -fill black -draw "rectangle 128,182 1167,671" "$WORK/one-enlarged.png"
convert "$WORK/two.png" -fill black -draw "rectangle 128,182 1167,671" "$WORK/two-masked.png"
diff_pixels=$(compare -metric AE "$WORK/one-enlarged.png" "$WORK/two-masked.png" null: 2>&1 || true)
[ "${diff_pixels%% *}" = 0 ] || fail "outside the glass, $diff_pixels pixels differ from the 1x picture enlarged"

if [ "$MODE" = 3d ]; then
  view=$(view_window 2)
  [ -n "$view" ] || fail "no view window of 1040 x 490"
  read -r vx vy _ _ < <(geometry "$view")
  [ "$((vx - x0)),$((vy - y0))" = "128,182" ] || fail "the view sits at $((vx - x0)),$((vy - y0)) in the skin, not 128,182"
  # The 3D picture is rendered at 520 x 245 and enlarged nearest pixel: every
  # 2 x 2 block is one colour, and the picture is more than one colour.
  import -window root -crop "1040x490+$vx+$vy" +repage "$WORK/view.png"
  convert "$WORK/view.png" -sample 50% -sample 200% "$WORK/view-blocks.png"
  blocks=$(compare -metric AE "$WORK/view.png" "$WORK/view-blocks.png" null: 2>&1 || true)
  [ "${blocks%% *}" = 0 ] || fail "the 3D view is not made of 2 x 2 blocks ($blocks pixels differ)"
  colours=$(convert "$WORK/view.png" -format %k info:)
  [ "$colours" -gt 16 ] || fail "the 3D view shows only $colours colours"
fi

# A click on the doubled line above the current one plays that tune: the title
# line becomes the one the same click gave at scale 1, enlarged.
if [ "$MODE" = 2d ]; then
  title_at 2
  cp "$WORK/title-2.rgb" "$WORK/first-title-2.rgb"
  sleep 1
  click_skin 720 364
  title_at 2
  convert -size 350x16 -depth 8 "rgb:$WORK/clicked-title-1.rgb" -sample 200% "rgb:$WORK/clicked-title-1-enlarged.rgb"
  cmp -s "$WORK/first-title-2.rgb" "$WORK/title-2.rgb" && fail "a click on a line at scale 2 changed nothing"
  cmp -s "$WORK/clicked-title-1-enlarged.rgb" "$WORK/title-2.rgb" ||
    fail "a click on the line above did not play the tune of that line"
else
  sleep 1
  shoot_at "$WORK/before-click.png" 2
  click_skin 720 364
  sleep 1
  shoot_at "$WORK/after-click.png" 2
  differ "$WORK/before-click.png" "$WORK/after-click.png" 700x32+240+202 || fail "a click on a line at scale 2 changed nothing"
fi

# A drag by an odd number of screen pixels moves the window by exactly that,
# and the 3D view keeps to the glass.
xdotool mousemove $((x0 + 200)) $((y0 + 280)) mousedown 1
sleep 0.2
xdotool mousemove $((x0 + 230)) $((y0 + 300))
sleep 0.2
xdotool mousemove $((x0 + 261)) $((y0 + 321))
sleep 0.3
xdotool mouseup 1
sleep 0.5
read -r x1 y1 _ _ < <(geometry "$WINDOW")
[ "$((x1 - x0)),$((y1 - y0))" = "61,41" ] || fail "the drag moved the window by $((x1 - x0)),$((y1 - y0)), not 61,41"
if [ "$MODE" = 3d ]; then
  read -r vx vy _ _ < <(geometry "$(view_window 2)")
  [ "$((vx - x1)),$((vy - y1))" = "128,182" ] || fail "after the drag the view sits at $((vx - x1)),$((vy - y1))"
fi

quit_with_escape

# Without --scale the desktop's own scale counts, as far as the screen holds
# the window: GDK_SCALE 2 gives 2, 3 comes down to 2 on this screen, none 1;
# then, without GDK_SCALE, Xft.dpi 192 among the X resources gives 2.
if [ "$MODE" = 2d ]; then
  for case in "2 1280x960" "3 1280x960" "- 640x480" "xft 1280x960"; do
    read -r gdk size <<<"$case"
    if [ "$gdk" = xft ]; then
      xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xcursor.size:\t24\nXft.dpi:\t192\n')"
    fi
    case $gdk in -|xft) unset GDK_SCALE ;; *) export GDK_SCALE=$gdk ;; esac
    start_disk --forcegdi
    read -r _ _ w h < <(geometry "$WINDOW")
    [ "${w}x$h" = "$size" ] || fail "with GDK_SCALE $gdk the window is ${w}x${h}, not $size"
    quit_with_escape
  done
fi
echo "scale two ($MODE): ok"
