# shellcheck shell=bash
# Shared by the end-to-end tests: a private X display, the program started in
# a scratch folder with a few tunes, and small checks on windows and pixels.
set -euo pipefail

MUSICDISK=$1
SOURCE=$2
WORK=$(mktemp -d /tmp/musicdisk-e2e-XXXXXX)
PIDS=()

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_until COMMAND TIMEOUT: runs the shell command line COMMAND every tenth of
# a second until it succeeds; false when TIMEOUT seconds (may be fractional)
# pass without. Wait for what a test needs to see rather than for a fixed time.
wait_until() {
  local end
  end=$(($(date +%s%N) + $(awk -v t="$2" 'BEGIN {printf "%.0f", t * 1000000000}')))
  until eval "$1"; do
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# mpris_title: the title the disk shows the desktop's now-playing panel.
mpris_title() {
  dbus-send --session --print-reply --reply-timeout=5000 --dest=org.mpris.MediaPlayer2.musicdisk \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player string:Metadata 2>/dev/null |
    grep -A1 '"xesam:title"' | tail -1 | sed 's/.*string "\(.*\)"/\1/'
}
mpris_title_is() { [ "$(mpris_title)" = "$1" ]; }

# Every disk of the test joins a private session bus, never the desktop's: no
# test disk takes the developer's media keys, and CI, which has none, has one.
start_session_bus() {
  local address pid
  { read -r address && read -r pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  [ -n "$pid" ] || fail "dbus-daemon did not start"
  PIDS+=("$pid")
  export DBUS_SESSION_BUS_ADDRESS=$address
}
start_session_bus

# start_display [extra Xvfb options]: a display of depth 24, ${SCREEN:-1024x768}
# pixels; sets DISPLAY. It never resets: a reset each time the last client
# leaves could catch a window manager or disk started next in the middle of it.
start_display() {
  local fifo="$WORK/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${SCREEN:-1024x768}x24" -nolisten tcp -noreset "$@" 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
}

start_window_manager() {
  openbox >"$WORK/openbox.log" 2>&1 &
  PIDS+=($!)
  wait_until "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" 20 || fail "openbox did not start"
}

start_compositor() {
  xcompmgr -n >"$WORK/xcompmgr.log" 2>&1 &
  local pid=$!
  PIDS+=("$pid")
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "xcompmgr did not start: $(cat "$WORK/xcompmgr.log")"
}

# start_disk [arguments]: the program in $WORK with $TUNES (8) bundled tunes;
# sets DISK_PID and WINDOW.
start_disk() {
  rm -rf "$WORK/run"
  mkdir -p "$WORK/run/music"
  local n=0 f
  for f in "$SOURCE"/music/*; do
    [ $n -ge "${TUNES:-8}" ] && break
    cp "$f" "$WORK/run/music/"
    n=$((n + 1))
  done
  launch_disk "$@"
}

# launch_disk [arguments]: the program in $WORK/run as it stands (${RUN_AS:-}
# may hold a command that runs it as another user); sets DISK_PID and WINDOW.
launch_disk() {
  # SDL's disk driver writes what would have been heard into a file.
  (cd "$WORK/run" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" \
    exec ${RUN_AS:-} "$MUSICDISK" "$@" >"$WORK/disk.out" 2>"$WORK/disk.err") &
  DISK_PID=$!
  PIDS+=("$DISK_PID")
  WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Brask & Wendrel Quorvel #1$' | head -1) || true
  [ -n "$WINDOW" ] || fail "no skin window: $(cat "$WORK/disk.err")"
  sleep 0.5  # the first frames
}

# wait_exit SECONDS: sets EXIT_CODE to the program's exit code; fails after the time.
wait_exit() {
  wait_until '! kill -0 "$DISK_PID" 2>/dev/null' "$1" || fail "the program did not end"
  EXIT_CODE=0
  wait "$DISK_PID" || EXIT_CODE=$?
}

# Escape ends the program with exit code 0.
quit_with_escape() {
  xdotool key Escape
  wait_exit 10
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape"
}

window_position() {
  xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

# A screenshot of the skin window's 640 x 480 rectangle, as seen on the screen.
shoot() {
  local x y
  read -r x y < <(window_position)
  import -window root -crop "640x480+$x+$y" +repage "$1"
}

# pixel FILE X Y: "r,g,b" of one pixel.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# differ A B GEOMETRY: true when the two screenshots differ inside the rectangle.
differ() {
  convert "$1" -crop "$3" +repage "$WORK/differ-a.png"
  convert "$2" -crop "$3" +repage "$WORK/differ-b.png"
  local diff
  diff=$(compare -metric AE "$WORK/differ-a.png" "$WORK/differ-b.png" null: 2>&1 || true)
  [ "${diff%% *}" != "0" ]
}

# Bytes of sound the program has played so far (SDL's disk driver writes them
# as they would be heard: 44100 frames a second of two 16-bit samples).
audio_bytes() { stat -c %s "$WORK/audio.raw"; }
AUDIO_BYTES_PER_SECOND=$((44100 * 4))

# loudest_sample [FROM_BYTE [BYTES]]: the loudest 16-bit sample the program has
# played from byte FROM_BYTE on (0, the start, by default), BYTES of it (all
# played so far by default).
loudest_sample() {
  local count=()
  [ -z "${2:-}" ] || count=(count="$2")
  dd if="$WORK/audio.raw" iflag=skip_bytes,count_bytes skip="${1:-0}" "${count[@]}" status=none |
    od -An -td2 -v | awk '{for (i = 1; i <= NF; i++) {v = $i < 0 ? -$i : $i; if (v > m) m = v}} END {print m + 0}'
}

# shows_change BEFORE GEOMETRY: a new screenshot differs from the BEFORE one
# inside the rectangle.
shows_change() {
  shoot "$WORK/now.png"
  differ "$1" "$WORK/now.png" "$2"
}

# title_strip: a hash of the title line's strip left of the repeat toggle (in
# 2D mode), which pressing R does not touch.
title_strip() {
  shoot "$WORK/title.png"
  convert "$WORK/title.png" -crop 350x16+120+101 +repage rgb:- | md5sum | cut -c1-32
}

# steady_title: title_strip once two looks in a row agree (a thrown playlist
# may glide over the title line for a moment).
steady_title() {
  local looks="" look=""
  wait_until 'looks=$look; look=$(title_strip); [ "$look" = "$looks" ]' 8 || fail "the title line never stood still"
  echo "$look"
}

# Clicks at a point of the skin, in skin coordinates.
click_skin() {
  local x y
  read -r x y < <(window_position)
  xdotool mousemove $((x + $1)) $((y + $2)) click 1
}

# make_mod FILE SPEED: a silent four-channel MOD of one pattern, 64 rows at
# SPEED ticks a row (SPEED x 1.28 s at the default tempo).
make_mod() {
  local f=$1 s
  put() { printf "$2" | dd of="$f" bs=1 seek="$1" conv=notrunc status=none; }
  head -c $((1084 + 1024)) /dev/zero >"$f"
  put 0 'short tune'
  for s in $(seq 0 30); do put $((20 + 30 * s + 29)) '\001'; done  # empty samples' customary loop length
  put 950 '\001\177'
  put 1080 'M.K.'
  put 1086 "\\017\\$(printf %03o "$2")"  # F0x: speed, on the first row
}
