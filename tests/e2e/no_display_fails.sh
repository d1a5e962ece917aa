# shellcheck shell=bash
# Without a display the program ends at once with a non-zero exit code and
# says why, rather than ending as if all went well.
source "$(dirname "$0")/lib.sh"
code=0
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$MUSICDISK" --forcegdi >"$WORK/out" 2>"$WORK/err") || code=$?
[ "$code" != 0 ] || fail "exit code 0 without a display"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "expected one line on standard error, got: $(cat "$WORK/err")"
echo "no display: ok"
