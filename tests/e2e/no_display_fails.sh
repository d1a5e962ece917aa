# shellcheck shell=bash
# Without a display the program ends within a second with exit code 1 and one
# line that says why, before any sound starts: on a console (no variable of
# any display set, as a user's is) and in a Wayland session that has no X.
source "$(dirname "$0")/lib.sh"

# run_disk [VARIABLE=VALUE…]: the program in $WORK with only the display
# variables given; sets EXIT_CODE and MILLISECONDS_TAKEN.
run_disk() {
  local start=$(date +%s%N)
  EXIT_CODE=0
  (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$WORK/audio.raw" timeout 10 "$MUSICDISK" >"$WORK/out" 2>"$WORK/err") || EXIT_CODE=$?
  MILLISECONDS_TAKEN=$((($(date +%s%N) - start) / 1000000))
}

# expect CASE LINE: exit code 1 within a second, LINE alone on standard error, no sound.
expect() {
  [ "$EXIT_CODE" = 1 ] || fail "$1: exit code $EXIT_CODE"
  [ "$MILLISECONDS_TAKEN" -lt 1000 ] || fail "$1: took $MILLISECONDS_TAKEN ms"
  [ "$(cat "$WORK/err")" = "$2" ] || fail "$1: standard error: $(cat "$WORK/err")"
  [ ! -e "$WORK/audio.raw" ] || fail "$1: sound started"
  echo "$1: ok"
}

mkdir -p "$WORK/music"
cp "$SOURCE/music/Drumlin_-_rubber_boots.mod" "$WORK/music/"

run_disk -u XDG_RUNTIME_DIR
expect "a console" "musicdisk: cannot open a window (is there a display?)"

# A Wayland session without XWayland: weston on Xvfb (its headless backend
# has no seat, which SDL cannot take).
start_display
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --socket=musicdisk-wayland --idle-time=0 \
  >"$WORK/weston.log" 2>&1 &
PIDS+=($!)
wait_until '[ -S "$XDG_RUNTIME_DIR/musicdisk-wayland" ]' 10 || fail "weston did not start: $(cat "$WORK/weston.log")"
run_disk WAYLAND_DISPLAY=musicdisk-wayland "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
expect "Wayland without X" "musicdisk: needs an X display (XWayland), which this Wayland session does not have"
