# shellcheck shell=bash
# Whatever a user leaves in (or instead of) music/, hostile archives among it,
# the disk comes up, keeps drawing, takes every key, and Escape ends it with
# 0; a bad tune is skipped and a good one among bad ones is heard. One case per row: its name, the
# shell that prepares $WORK/run (music/ starts empty), what is heard, shell
# run there once the disk is up, and the user it runs as.
# Usage: bad_input.sh PROGRAM SOURCE [2d|3d]
source "$(dirname "$0")/lib.sh"
MODE=${3:-2d}
ARGS=()
[ "$MODE" = 2d ] && ARGS=(--forcegdi)

tune() { cp "$SOURCE/music/$1" "music/${2:-$1}"; }
good=Drumlin_-_rubber_boots.mod
first_tunes() { local f n=0; for f in "$SOURCE"/music/*; do [ $n -lt "$1" ] && cp "$f" music/; n=$((n + 1)); done; }
random_bytes() { head -c "$2" /dev/urandom >"music/$1"; }
# zip_names ZIP NAME...: a zip holding the good tune under each name as given, however hostile.
zip_names() {
  python3 - "$SOURCE/music/$good" "$@" <<'PY'
import sys, zipfile
data = open(sys.argv[1], "rb").read()
with zipfile.ZipFile(sys.argv[2], "w") as z:
    for name in sys.argv[3:]:
        z.writestr(zipfile.ZipInfo(name), data)
PY
}

# name | preparation | heard: "tune" when the good tune must play, "-" otherwise | afterwards | user
CASES=(
  "no music folder|rm -rf music|-"
  "music is a file|rm -rf music; echo not a folder >music|-"
  "an empty folder|:|-"
  "one tune|tune $good|tune"
  "thirteen tunes|first_tunes 13|tune"
  "forty tunes, no comment for the last ten|first_tunes 30; for i in \$(seq 10); do tune $good Extra_-_tune_\$i.mod; done|tune"
  "zero-byte files|for e in mod xm it s3m; do : >music/Empty_-_nothing.\$e; done; tune $good|tune"
  "random bytes with module extensions|for e in mod xm it s3m mptm; do random_bytes Noise_-_static.\$e 70000; done; tune $good|tune"
  "truncated real modules|head -c 1500 $SOURCE/music/$good >music/Cut_-_short.mod; head -c 400 $SOURCE/music/Aldrek_-_tidepool.xm >music/Cut_-_shorter.xm; head -c 60 $SOURCE/music/$good >music/Cut_-_header.mod; tune $good|tune"
  "a 100 MiB file|truncate -s 100M music/Huge_-_file.mod; tune $good|tune"
  "a subfolder|mkdir -p music/Sub_-_folder.mod/inner; tune $good|tune"
  "a FIFO|mkfifo music/Pipe_-_dream.mod; tune $good|tune"
  "a link to /dev/zero and a dangling link|ln -s /dev/zero music/Zero_-_zeroes.mod; ln -s /nowhere/at/all music/Gone_-_away.xm; tune $good|tune"
  "names with bytes of 128 and more|tune $good \$'\\xff\\xfe\\x80_-_\\xe9t\\xe9.mod'|tune"
  "names with control characters and format directives|tune $good \$'Bell\\a_-_tab\\tline\\nfeed\\x1b[31m.mod'; tune $good '%s%n%x_-_%s%n.mod'|tune"
  "a name of 255 bytes|tune $good \$(printf 'L%.0s' \$(seq 120))_-_\$(printf 'T%.0s' \$(seq 127)).mod|tune"
  "a name without extension, left out, and the Amiga's prefix form|tune $good Plain_-_name; tune $good mod.Amiga_-_style|tune"
  "names only of separators|tune $good _-_; tune $good -; tune $good ___; tune $good ...; tune $good -.mod|tune"
  "files that disappear between the scan and their playing|first_tunes 20|-|rm -f music/*|"
  "an unreadable file (running as nobody)|tune $good Locked_-_zzz.mod; chmod 000 music/Locked_-_zzz.mod; tune $good|tune||nobody"
  "a zip bomb, a gzip bomb and archives inside archives|head -c 70M /dev/zero >Bomb_-_zeros.mod; zip -q -9 music/Bomb_-_zip.zip Bomb_-_zeros.mod; gzip -1 -c Bomb_-_zeros.mod >music/Bomb_-_gz.mod.gz; rm Bomb_-_zeros.mod; zip -q music/Outer_-_zip.zip music/Bomb_-_zip.zip; tune $good|tune"
  "members named with .. and absolute paths, nothing written outside|zip_names music/Evil_-_paths.zip ../../Escape_-_up.mod /tmp/Escape_-_abs.mod a/../../Escape_-_deep.mod; tune $good|tune|! ls ../Escape_* /tmp/Escape_-_abs.mod 2>/dev/null|"
  "encrypted, corrupt, truncated and empty archives|cp $SOURCE/music/$good Locked_-_tune.mod; zip -q -P secret music/Locked_-_zip.zip Locked_-_tune.mod; rm Locked_-_tune.mod; random_bytes Noise_-_zip.zip 70000; random_bytes Noise_-_7z.7z 70000; random_bytes Noise_-_lha.lha 70000; random_bytes Noise_-_tar.tar.gz 70000; random_bytes Noise_-_gz.mod.gz 70000; zip -q -j Cut.zip $SOURCE/music/$good; head -c 3000 Cut.zip >music/Cut_-_zip.zip; : >music/Empty_-_zip.zip; : >music/Empty_-_xz.it.xz; tune $good|tune"
  "FIFOs named like archives|mkfifo music/Pipe_-_zip.zip music/Pipe_-_gz.mod.gz music/Pipe_-_tar.tgz; tune $good|tune"
  "a folder of nothing but junk|random_bytes A_-_a.mod 5000; : >music/B_-_b.xm; mkdir music/C_-_c.it; mkfifo music/D_-_d.s3m; ln -s /dev/zero music/E_-_e.mod; ln -s /nowhere music/F_-_f.mod; truncate -s 100M music/G_-_g.mod|-"
)

# keys_and_clicks: every key of the key map, and the transport and playlist.
keys_and_clicks() {
  xdotool key b Down Up y Next Prior c c v x r r
  click_skin 300 200
  click_skin 300 430
  sleep 0.3
}

run_case() {
  local name=$1 prepare=$2 heard=$3 after=$4 user=$5
  rm -rf "$WORK/run"
  mkdir -p "$WORK/run/music"
  (cd "$WORK/run" && eval "$prepare") || fail "$name: preparation failed"
  RUN_AS=
  if [ -n "$user" ]; then
    # Root reads every file, so the disk runs as a user the file locks out.
    chmod 711 "$WORK"
    chmod 755 "$WORK/run" "$WORK/run/music"
    rm -f "$WORK/audio.raw"
    touch "$WORK/audio.raw"
    chown "$user" "$WORK/audio.raw"
    RUN_AS="setpriv --reuid=$user --regid=$(id -g "$user") --clear-groups"
  fi
  launch_disk "${ARGS[@]}"
  RUN_AS=
  [ -z "$after" ] || (cd "$WORK/run" && eval "$after") || fail "$name: the afterwards step failed"
  if [ "$MODE" = 3d ]; then
    xwininfo -root -tree | grep -q ' 520x245+' || fail "$name: no view window in 3D mode"
  fi
  keys_and_clicks
  kill -0 "$DISK_PID" 2>/dev/null || fail "$name: the program ended"
  # Still drawing: the scroller (or the view) moves on.
  read -r x y < <(window_position)
  xdotool mousemove $((x + 560)) $((y + 310))
  shoot "$WORK/a.png"
  wait_until 'shows_change "$WORK/a.png" 640x480+0+0' 5 || fail "$name: the picture stands still"
  if [ "$heard" = tune ]; then
    wait_until '[ "$(loudest_sample)" -gt 0 ]' 3 || fail "$name: the good tune is not heard"
  fi
  xdotool key Escape
  wait_exit 10
  [ "$EXIT_CODE" = 0 ] || fail "$name: exit code $EXIT_CODE after Escape"
  echo "ok: $name"
}

start_display
for row in "${CASES[@]}"; do
  IFS='|' read -r name prepare heard after user <<<"$row"
  run_case "$name" "$prepare" "$heard" "$after" "$user"
done
echo "bad input ($MODE): ${#CASES[@]} cases ok"
