# shellcheck shell=bash
# A collection as users keep one: a tune played from inside a zip, then files
# and folders dropped on the skin (2D) or on the 3D view by a real XDND drag
# source, as a file manager drops them. A drop replaces the playlist and its
# first tune plays, the title line and the now-playing panel following; a drop
# of nothing playable changes nothing and says so in one line.
# Usage: collection.sh PROGRAM SOURCE [2d|3d] XDND_SOURCE
source "$(dirname "$0")/lib.sh"
MODE=${3:-2d}
XDND_SOURCE=$4
ARGS=()
[ "$MODE" = 2d ] && ARGS=(--forcegdi)

start_display
mkdir -p "$WORK/run/collection" "$WORK/run/drop/inner"
(
  cd "$WORK/run/collection"
  cp "$SOURCE/music/Aldrek_-_amber_lanterns.xm" .
  echo "about these tunes" >readme.txt
  zip -q pack.zip Aldrek_-_amber_lanterns.xm readme.txt
  rm Aldrek_-_amber_lanterns.xm readme.txt
)
cp "$SOURCE/music/Fennick_-_fox_in_the_attic.mod" "$WORK/run/drop/"
cp "$SOURCE/music/Drumlin_-_rubber_boots.mod" "$WORK/run/drop/inner/"
echo "not a tune" >"$WORK/run/drop/notes.txt"

launch_disk "${ARGS[@]}" collection/pack.zip
wait_until 'mpris_title_is "amber lanterns"' 10 || fail "the tune in the zip is not the one playing: $(mpris_title)"
wait_until '[ "$(loudest_sample)" -gt 1000 ]' 10 || fail "the tune in the zip is not heard"

# The window dropped on: the skin, or in 3D mode the view over it.
target=$WINDOW
if [ "$MODE" = 3d ]; then
  target=$(xdotool search --onlyvisible --pid "$DISK_PID" | grep -vx "$WINDOW" | head -1)
  [ -n "$target" ] || fail "no view window"
fi
read -r tx ty tw th < <(xwininfo -id "$target" |
  awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
drop() { "$XDND_SOURCE" "$target" $((tx + tw / 2)) $((ty + th / 2)) "$@" || fail "the drop of $* was not taken"; }

# Nothing playable: the disk goes on as it was, with one line on standard error.
drop "$WORK/run/drop/notes.txt"
wait_until 'grep -q "nothing to play in what was dropped" "$WORK/disk.err"' 5 || fail "no word on an empty drop"
[ "$(grep -c 'nothing to play' "$WORK/disk.err")" = 1 ] || fail "more than one line on an empty drop"
[ "$(mpris_title)" = "amber lanterns" ] || fail "an empty drop changed the tune to $(mpris_title)"

# A folder with a stray file in it: its playlist replaces the old one, and its first line plays.
[ "$MODE" = 2d ] && before=$(steady_title)
drop "$WORK/run/drop"
wait_until 'mpris_title_is "fox in the attic"' 10 || fail "the dropped folder's first tune does not play: $(mpris_title)"
[ "$MODE" = 3d ] || [ "$(steady_title)" != "$before" ] || fail "the title line did not follow the drop"
# One tune on from it is the folder's other tune: the old playlist is gone.
xdotool key b
wait_until 'mpris_title_is "rubber boots"' 5 || fail "the new playlist does not hold the folder's tunes: $(mpris_title)"
xdotool key b
wait_until 'mpris_title_is "fox in the attic"' 5 || fail "the new playlist holds more than the folder: $(mpris_title)"

# Files, a stray one first: the first dropped tune plays, also from inside a dropped zip.
drop "$WORK/run/drop/notes.txt" "$WORK/run/collection/pack.zip" "$WORK/run/drop/inner/Drumlin_-_rubber_boots.mod"
wait_until 'mpris_title_is "amber lanterns"' 10 || fail "the first dropped tune does not play: $(mpris_title)"
wait_until '[ "$(loudest_sample $(($(audio_bytes) - AUDIO_BYTES_PER_SECOND)))" -gt 1000 ]' 10 ||
  fail "the dropped zip's tune is not heard"
quit_with_escape
echo "collection and drop ($MODE): ok"
