# shellcheck shell=bash
# Without OpenGL the program says so in one message box and, once it is
# closed, runs in 2D mode: the skin without a view window, B changes the
# title line in the skin, Escape ends with 0.
source "$(dirname "$0")/lib.sh"
start_display
mkdir -p "$WORK/run/music"
cp "$(ls "$SOURCE"/music/* | head -n 1)" "$(ls "$SOURCE"/music/* | sed -n 2p)" "$WORK/run/music/"
(cd "$WORK/run" && SDL_AUDIODRIVER=dummy SDL_OPENGL_LIBRARY=/nonexistent/libGL.so \
  SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so exec "$MUSICDISK" >"$WORK/disk.out" 2>"$WORK/disk.err") &
DISK_PID=$!
PIDS+=("$DISK_PID")

# The box blocks the start-up: the skin shows only after it is closed.
wait_until 'xwininfo -root -tree | grep -q "\"error\""' 20 || fail "no message box: $(cat "$WORK/disk.err")"
kill -0 "$DISK_PID" 2>/dev/null || fail "the program ended: $(cat "$WORK/disk.err")"
[ -z "$(xdotool search --onlyvisible --name '^Brask & Wendrel Quorvel #1$' 2>/dev/null)" ] ||
  fail "the skin shows before the message box is closed"
boxes=$(xwininfo -root -tree | grep -c '"error"' || true)
[ "$boxes" = 1 ] || fail "$boxes message boxes titled error"
# Closed with its OK button, centred in the box's lower part.
read -r bw bh bx by < <(xwininfo -root -tree | awk '/"error"/ {split($(NF), a, "+"); split($(NF-1), s, "[x+]"); print s[1], s[2], a[2], a[3]; exit}')
xdotool mousemove $((bx + bw / 2)) $((by + bh * 72 / 100)) sleep 0.2 click 1
WINDOW=$(timeout 10 xdotool search --sync --onlyvisible --name '^Brask & Wendrel Quorvel #1$' | head -1)
[ -n "$WINDOW" ] || fail "no skin after the message box"
wait_until '! xwininfo -root -tree | grep -q "\"error\""' 5 || fail "the message box is still there"
if xwininfo -root -tree | grep -q ' 520x245+'; then fail "a view window in 2D mode"; fi

shoot "$WORK/before.png"
xdotool key b
wait_until 'shows_change "$WORK/before.png" 440x16+120+101' 5 || fail "the title line did not change on B"
quit_with_escape
[ ! -s "$WORK/disk.err" ] || fail "unexpected output: $(cat "$WORK/disk.err")"
echo "GL failure falls back to 2D mode: ok"
