# shellcheck shell=bash
# The skin appears with its shape, a tune is heard, a click on a line and key B
# change the title line, the volume starts at 64, Escape ends with 0.
source "$(dirname "$0")/lib.sh"
start_display
start_disk --forcegdi

[ "$(xwininfo -id "$WINDOW" | awk '/Depth/ {print $2}')" = 32 ] || fail "the skin window has no alpha visual"
read -r _ _ w h < <(xwininfo -id "$WINDOW" | awk '/Width/ {w=$2} /Height/ {h=$2} END {print 0, 0, w, h}')
[ "$w" = 640 ] && [ "$h" = 480 ] || fail "window is ${w}x${h}"
xwininfo -shape -id "$WINDOW" | grep -q 'Window shape extents' || fail "the window has no shape"

shoot "$WORK/before.png"
xdotool key b
wait_until 'shows_change "$WORK/before.png" 440x16+120+101' 5 || fail "the title line did not change on B"

wait_until '[ "$(loudest_sample)" -gt 1000 ]' 5 || fail "no tune is heard"

# A click on the line below the current one (16 pixels lower) picks that tune.
shoot "$WORK/before-click.png"
click_skin 360 216
wait_until 'shows_change "$WORK/before-click.png" 440x16+120+101' 5 || fail "a click on a line did not pick it"

# The first pass set the volume to 64 through the slider; a press at its left end sets 0.
shoot "$WORK/volume64.png"
click_skin 216 430
wait_until 'shows_change "$WORK/volume64.png" 130x22+218+422' 5 || fail "the volume bar was not filled at start"

quit_with_escape
# SDL's disk driver announces itself; nothing else may be said.
if grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$WORK/disk.err"; then fail "unexpected output"; fi
echo "skin on screen: ok"
