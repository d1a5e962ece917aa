# shellcheck shell=bash
# Without a compositor the shape cuts at alpha 128; under one it keeps every
# pixel with alpha 1 or more, so the soft edges can blend.
source "$(dirname "$0")/lib.sh"
shape_of() { xwininfo -shape -id "$WINDOW" | sed -n '/Window shape extents/,$p'; }

start_display
start_disk --forcegdi
plain=$(shape_of)
quit_with_escape

start_compositor
start_disk --forcegdi
composited=$(shape_of)
[ -n "$composited" ] || fail "no shape under the compositor"
[ "$plain" != "$composited" ] || fail "the shape does not depend on the compositor"
quit_with_escape
echo "soft edges: ok"
