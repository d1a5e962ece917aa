# shellcheck shell=bash
# The command line of the built program: options, a scale, a folder, files,
# folders and files together, nothing, an unknown option, and folders and
# files that cannot be read. A case that opens the disk ends with Esc.
# Usage: command_line.sh PROGRAM SOURCE VERSION
source "$(dirname "$0")/lib.sh"
VERSION=$3
start_display

good=Drumlin_-_rubber_boots.mod
odd=$'Odd band_-_d\xe9lta.mod'  # a blank and a byte of 128 or more
# put FOLDER TITLE…: one tune per title in FOLDER, named Band_-_TITLE.mod.
put() {
  local folder=$1 t
  shift
  mkdir -p "$folder"
  for t in "$@"; do
    if [ "$t" = odd ]; then cp "$SOURCE/music/$good" "$folder/$odd"; else cp "$SOURCE/music/$good" "$folder/Band_-_$t.mod"; fi
  done
}

# The title line's strip once it holds still.
title() { steady_title; }

# Each title's strip, from music/ as the disk reads it by default: four tunes,
# so it starts at the last title and Up walks back through the others.
declare -A TITLE
rm -rf "$WORK/run" && mkdir -p "$WORK/run"
(cd "$WORK/run" && put music alpha beta gamma odd)
launch_disk --forcegdi
for t in gamma odd beta alpha; do
  TITLE[$t]=$(title)
  xdotool key Up
done
quit_with_escape
[ "$(printf '%s\n' "${TITLE[@]}" | sort -u | wc -l)" = 4 ] || fail "the four titles do not differ"

# name | preparation in $WORK/run (empty at first) | arguments (shell words) |
# exit code | standard output (extended regex, or "" for nothing) |
# standard error (the same) | mode and first title when a window opens, "-" when none | user
CASES=(
  "help|:|--help|0|^Usage: musicdisk \[OPTION\]\.\.\. \[FOLDER.FILE\]\.\.\.\$||-"
  "short help|:|-h|0|^Usage: musicdisk||-"
  "help before an unknown option|:|--help --bogus|0|^Usage: musicdisk||-"
  "version|:|--version|0|^musicdisk ${VERSION//./\\.}\$||-"
  "unknown option|put music alpha|--bogus|2||^musicdisk: unknown option '--bogus' \(musicdisk --help lists the options\)\$|-"
  "a scale out of range|put music alpha|--scale 5|2||^musicdisk: --scale takes a whole number from 1 to 4, not '5' \(musicdisk --help lists the options\)\$|-"
  "a scale missing its number|put music alpha|--forcegdi --scale|2||^musicdisk: --scale takes a whole number from 1 to 4 \(musicdisk --help|-"
  "a scale of 1 with a folder|put tunes alpha|--scale=1 --forcegdi tunes|0|||2d alpha"
  "unknown short option before a file|put music alpha|-x music/Band_-_alpha.mod|2||'-x'.*--help|-"
  "nothing: music/ in the working folder|put music alpha beta gamma|--forcegdi|0|||2d gamma"
  "a folder with a blank in its name|put 'my tunes' alpha beta gamma|--forcegdi 'my tunes'|0|||2d gamma"
  "files: the first named plays first|put 'my tunes' alpha beta gamma|'my tunes/Band_-_beta.mod' --forcegdi 'my tunes/Band_-_gamma.mod' 'my tunes/Band_-_alpha.mod'|0|||2d beta"
  "a file with bytes of 128 and more|put . alpha odd gamma|\"\$odd\" Band_-_gamma.mod Band_-_alpha.mod --forcegdi|0|||2d odd"
  "folders and files together|put a alpha; put b gamma beta|a b/Band_-_beta.mod b/Band_-_gamma.mod --forcegdi|0|||2d beta"
  "a folder in 3D mode|put tunes alpha|tunes|0|||3d -"
  "--no-3d, the plain name of --forcegdi|put tunes alpha|--no-3d tunes|0|||2d alpha"
  "a missing file|:|--forcegdi nowhere.mod|1||^musicdisk: cannot read 'nowhere.mod': No such file or directory\$|-"
  "a FIFO|mkfifo pipe.mod|pipe.mod|1||^musicdisk: cannot read 'pipe.mod': not a file or folder\$|-"
  "an unreadable folder|put locked alpha; chmod 000 locked|locked|1||^musicdisk: cannot read 'locked': Permission denied\$|-|nobody"
  "an unreadable file|put . alpha; chmod 000 Band_-_alpha.mod|Band_-_alpha.mod|1||^musicdisk: cannot read 'Band_-_alpha.mod': Permission denied\$|-|nobody"
  "a readable file beside an unreadable folder|put . alpha; put locked beta; chmod 000 locked|Band_-_alpha.mod locked|1||cannot read 'locked'|-|nobody"
)

# first_line FILE REGEX: the file is empty for "", else its first line matches.
first_line() {
  if [ -z "$2" ]; then [ ! -s "$1" ]; else head -n 1 "$1" | grep -Eq "$2"; fi
}

for row in "${CASES[@]}"; do
  IFS='|' read -r name prepare args code out err window user <<<"$row"
  rm -rf "$WORK/run" && mkdir -p "$WORK/run"
  (cd "$WORK/run" && eval "$prepare") || fail "$name: preparation failed"
  eval "set -- $args"
  RUN_AS=
  if [ -n "$user" ] && [ "$(id -u)" = 0 ]; then
    # Root reads everything, so the disk runs as a user the mode bits lock out.
    chmod 711 "$WORK"
    chmod 755 "$WORK/run"
    RUN_AS="setpriv --reuid=$user --regid=$(id -g "$user") --clear-groups"
  fi
  if [ "$window" = - ]; then
    # With a display at hand, a window opened by mistake would keep it running.
    EXIT_CODE=0
    (cd "$WORK/run" && SDL_AUDIODRIVER=dummy timeout 10 ${RUN_AS:-} "$MUSICDISK" "$@" \
      >"$WORK/disk.out" 2>"$WORK/disk.err") || EXIT_CODE=$?
  else
    launch_disk "$@"
    read -r mode first <<<"$window"
    views=$(xwininfo -root -tree | grep -c ' 520x245+' || true)
    [ "$mode" = 3d ] && [ "$views" = 0 ] && fail "$name: no view window in 3D mode"
    [ "$mode" = 2d ] && [ "$views" != 0 ] && fail "$name: a view window in 2D mode"
    if [ "$first" != - ]; then
      [ "$(title)" = "${TITLE[$first]}" ] || fail "$name: the first title is not $first"
    fi
    xdotool key Escape
    wait_exit 10
    # What SDL's disk driver says about itself is no message of the disk's.
    sed -i '/^CRITICAL: /d; /^$/d' "$WORK/disk.err"
  fi
  RUN_AS=
  [ "$EXIT_CODE" = "$code" ] || fail "$name: exit code $EXIT_CODE, not $code: $(cat "$WORK/disk.err")"
  first_line "$WORK/disk.out" "$out" || fail "$name: standard output: $(cat "$WORK/disk.out")"
  # Whatever goes wrong is said in one line.
  [ "$(wc -l <"$WORK/disk.err")" -le 1 ] && first_line "$WORK/disk.err" "$err" ||
    fail "$name: standard error: $(cat "$WORK/disk.err")"
  echo "$name: ok"
done
echo "command line: ok"
