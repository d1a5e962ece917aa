# shellcheck shell=bash
# Holding the mouse button on the skin where a press drags the window stops
# nothing: frames are drawn and the session bus answers within a second while
# the button is held, with and without a window manager; the drag then moves
# the window by the pointer's travel, and the next press drags again.
# Usage: drag_keeps_the_disk_going.sh PROGRAM SOURCE [2d|3d]
source "$(dirname "$0")/lib.sh"
ARGS=()
[ "${3:-2d}" = 2d ] && ARGS=(--forcegdi)
export MUSICDISK_FRAME_COUNTER=1
start_display

# The frame counter's reports so far, and the frames of the last one.
reports() { grep -c '^musicdisk: frames ' "$WORK/disk.err" || true; }
frames() { { grep -o '^musicdisk: frames [0-9]*' "$WORK/disk.err" || echo 0; } | tail -n 1 | grep -o '[0-9]*$'; }
# The bus answers a Get within a second.
answers() {
  dbus-send --session --print-reply --reply-timeout=1000 --dest=org.mpris.MediaPlayer2.musicdisk \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player string:PlaybackStatus >/dev/null 2>&1
}

# hold_and_drag WHAT: presses in the playlist band left of every line (a drag),
# holds still, then moves by 30,20 and lets go.
hold_and_drag() {
  local x0 y0 x1 y1 seen drawn
  wait_until answers 10 || fail "no bus answer before the press ($1)"
  # The counter's first report comes a second after start-up; the count is taken from one.
  wait_until '[ "$(reports)" -ge 1 ]' 10 || fail "no frames before the press ($1)"
  read -r x0 y0 < <(window_position)
  xdotool mousemove $((x0 + 100)) $((y0 + 140)) mousedown 1
  seen=$(reports)
  drawn=$(frames)
  # The frame counter reports once a second, and only from a loop that draws.
  wait_until '[ "$(reports)" -ge $((seen + 2)) ]' 5 ||
    fail "no frames while the button is held ($1): $(tail -n 3 "$WORK/disk.err")"
  echo "$1: $(($(frames) - drawn)) frames in two reports while held"
  answers || fail "no bus answer within a second while the button is held ($1)"
  read -r x1 y1 < <(window_position)
  [ "$x1,$y1" = "$x0,$y0" ] || fail "the window moved without the pointer ($1)"
  xdotool mousemove $((x0 + 115)) $((y0 + 150))
  xdotool mousemove $((x0 + 130)) $((y0 + 160))
  answers || fail "no bus answer within a second while dragging ($1)"
  xdotool mouseup 1
  wait_until 'read -r x1 y1 < <(window_position); [ $((x1 - x0)),$((y1 - y0)) = 30,20 ]' 5 ||
    fail "moved by $((x1 - x0)),$((y1 - y0)) instead of 30,20 ($1)"
}

start_disk "${ARGS[@]}"
hold_and_drag "no window manager"
hold_and_drag "no window manager, a second press"
quit_with_escape

start_window_manager
start_disk "${ARGS[@]}"
hold_and_drag "openbox"
hold_and_drag "openbox, a second press"
quit_with_escape
echo "drag keeps the disk going: ok"
