# shellcheck shell=bash
# What the keys and the skin's controls do to what is heard: C pauses and
# resumes, V stops, X starts, the transport buttons do the same by mouse,
# Y and B and the buttons at either end change the tune, a click at the
# volume bar's left end silences the tune and a drag to its right end brings
# it back, R and the repeat button leave the sound alone. Read from SDL's disk
# driver, which writes in real time.
# Usage: controls.sh PROGRAM SOURCE [2d|3d]
source "$(dirname "$0")/lib.sh"
ARGS=()
[ "${3:-2d}" = 2d ] && ARGS=(--forcegdi)

# loudness: the loudest sample of the half second played after the next fifth
# of a second, which the last action may take to be heard.
loudness() {
  local from bytes=$((AUDIO_BYTES_PER_SECOND / 2))
  from=$(($(audio_bytes) + AUDIO_BYTES_PER_SECOND / 5))
  wait_until '[ "$(audio_bytes)" -ge $((from + bytes)) ]' 10 || fail "the sound stopped being written"
  loudest_sample "$from" "$bytes"
}
expect() {  # expect loud|quiet WHAT
  local l
  l=$(loudness)
  case $1 in
    loud) [ "$l" -gt 500 ] || fail "silent ($l) after $2" ;;
    quiet) [ "$l" -lt 50 ] || fail "heard ($l) after $2" ;;
  esac
}
button() { click_skin $((494 + 14 * $1 + 7)) 110; }  # Y V C X B

start_display
mkdir -p "$WORK/run/music"
cp "$SOURCE/music/Drumlin_-_rubber_boots.mod" "$SOURCE/music/Grevlin_-_bleep_street.mod" "$WORK/run/music/"
launch_disk "${ARGS[@]}"

expect loud "the start"
xdotool key c; expect quiet "C"
xdotool key c; expect loud "C again"
xdotool key v; expect quiet "V"
xdotool key c; expect quiet "C while stopped"
xdotool key x; expect loud "X"
xdotool key r; expect loud "R"
xdotool key r
button 2; expect quiet "the pause button"
button 2; expect loud "the pause button again"
button 1; expect quiet "the stop button"
button 3; expect loud "the play button"
button 4; expect loud "the next button"
button 0; expect loud "the previous button"
xdotool key b; expect loud "B"
xdotool key y; expect loud "Y"
click_skin 474 110; expect loud "the repeat button"
click_skin 474 110
click_skin 216 433; expect quiet "a click at the volume bar's left end"
read -r x y < <(window_position)
xdotool mousemove $((x + 216)) $((y + 433)) mousedown 1 sleep 0.1 mousemove $((x + 300)) $((y + 433)) \
  sleep 0.1 mousemove $((x + 420)) $((y + 433)) sleep 0.1 mouseup 1
expect loud "a drag along the volume bar"
kill -0 "$DISK_PID" 2>/dev/null || fail "the program ended"
quit_with_escape
echo "controls (${3:-2d}): ok"
