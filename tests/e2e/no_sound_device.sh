# shellcheck shell=bash
# Without any sound output the disk says so in one line on stderr, plays on
# the silent dummy driver and works as ever: it draws, takes the keys, moves
# through the playlist and ends on Escape with 0.
# Usage: no_sound_device.sh PROGRAM SOURCE [2d|3d]
source "$(dirname "$0")/lib.sh"
ARGS=()
[ "${3:-2d}" = 2d ] && ARGS=(--forcegdi)
start_display
mkdir -p "$WORK/run/music"
cp "$SOURCE"/music/*.mod "$WORK/run/music/"
# A driver SDL does not have stands for a machine without sound hardware.
(cd "$WORK/run" && SDL_AUDIODRIVER=no-such-driver exec "$MUSICDISK" "${ARGS[@]}" >"$WORK/disk.out" 2>"$WORK/disk.err") &
DISK_PID=$!
PIDS+=("$DISK_PID")
WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Brask & Wendrel Quorvel #1$' | head -1) || true
[ -n "$WINDOW" ] || fail "no skin window: $(cat "$WORK/disk.err")"
sleep 0.5
xdotool key --delay 100 b b y Next Prior c c v x r r
shoot "$WORK/a.png"
wait_until 'shows_change "$WORK/a.png" 640x480+0+0' 5 || fail "the picture stands still"
quit_with_escape
[ "$(grep -c 'sound: no output device' "$WORK/disk.err")" = 1 ] || fail "not one line about the sound: $(cat "$WORK/disk.err")"
[ "$(wc -l <"$WORK/disk.err")" = 1 ] || fail "more on stderr: $(cat "$WORK/disk.err")"
echo "no sound device (${3:-2d}): ok"
