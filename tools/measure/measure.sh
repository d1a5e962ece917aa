#!/usr/bin/env bash
# Whole-program measurement: the real musicdisk on a private Xvfb display, in
# 2D and in 3D mode, with a tune change every 10 seconds so that every effect
# is seen; then the disk in 2D mode against openmpt123 playing one tune in
# real time, side by side. Figures come from the processes' own /proc entries
# and from the frame counter the program prints when MUSICDISK_FRAME_COUNTER
# is set.
#
#   tools/measure/measure.sh [musicdisk binary] [seconds per run]
#
# PARTS="2d 3d large peer" picks the runs; PARTS=tree sets a collection in one
# folder beside the same in 1,000 folders, and 1,000 zips beside none (see
# below); PARTS=scale runs the disk at --scale 1
# and --scale 2 in turns (ROUNDS rounds, 3 by default) in both modes on a
# 1600 x 1200 display, so that a loaded machine weighs on both alike. Defaults: build/bench/musicdisk (cmake -DMUSICDISK_BENCH=ON, which also
# builds bare_gl_context, the baseline of a bare GL context) and 60 seconds. Needs Xvfb, xdotool,
# openmpt123 and pv (scripts/packages.txt).
#
# AGAINST=OTHER_BINARY (PARTS=versus, the default then) runs this binary and
# the other one in turns, ROUNDS rounds of each mode in MODES (default "2d
# 3d"; "3d-x2" and "2d-x2" add --scale 2), and sets their means side by side:
# two builds compared in one invocation, under the same load.
#
# The large-collection run plays folders of LARGE (default "20000 100000") links to
# the bundled tunes, made on the fly and named so that every title differs, in
# both modes, and sets their figures beside the thirty-tune runs of the same
# invocation (include 2d and 3d in PARTS for that).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DISK=$(realpath "${1:-$ROOT/build/bench/musicdisk}")
SECONDS_PER_RUN=${2:-60}
BARE_GL=${BARE_GL:-$(dirname "$DISK")/tests/bench/bare_gl_context}
PEER_TUNE=${PEER_TUNE:-$ROOT/music/Aldrek_-_amber_lanterns.xm}
TICK=$(getconf CLK_TCK)
WORK=$(mktemp -d /tmp/musicdisk-measure-XXXXXX)
PIDS=()

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# CPU ticks (user + system, all threads) of a live process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Peak resident memory in KiB.
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
now_ms() { date +%s%3N; }

fifo="$WORK/displayfd"
mkfifo "$fifo"
AGAINST=${AGAINST:+$(realpath "$AGAINST")}
[ -n "$AGAINST" ] && PARTS=${PARTS:-versus}
case " ${PARTS:-} ${MODES:-} " in *" scale "* | *x2*) SCREEN=${SCREEN:-1600x1200} ;; esac
Xvfb -displayfd 3 -screen 0 "${SCREEN:-1024x768}x24" -nolisten tcp -noreset 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

# run_disk LABEL MUSICDIR [arguments]: one measured run; prints one line of figures.
run_disk() {
  local label=$1 music=$2; shift 2
  local dir
  dir=$(mktemp -d "$WORK/$label-XXXX")
  ln -s "$music" "$dir/music"
  (cd "$dir" && MUSICDISK_FRAME_COUNTER=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    exec "${RUN_DISK:-$DISK}" "$@" 2>"$dir/err" >/dev/null) &
  local pid=$!
  PIDS+=("$pid")
  local i
  for i in $(seq 1200); do grep -q 'first frame' "$dir/err" 2>/dev/null && break; sleep 0.05; done
  grep -q 'first frame' "$dir/err" || { echo "$label: no first frame" >&2; cat "$dir/err" >&2; return 1; }
  local window
  window=$(xdotool search --onlyvisible --name '^Brask & Wendrel Quorvel #1$' | head -1)
  sleep 1  # past start-up: the steady state is measured
  local frames0 cpu0 t0 frames1 cpu1 t1 peak
  frames0=$(awk '/frames/ { f = $3 } END { print f + 0 }' "$dir/err")
  cpu0=$(cpu_ticks "$pid")
  t0=$(now_ms)
  local changes=0
  for i in $(seq "$SECONDS_PER_RUN"); do
    sleep 1
    if [ "${CHANGE_TUNES:-1}" = 1 ] && [ $((i % 10)) -eq 0 ] && [ -n "$window" ]; then
      xdotool key --window "$window" b 2>/dev/null || xdotool key b
      changes=$((changes + 1))
    fi
  done
  # The frame counter reports once a second: take the last report and the wall
  # time it names, against the first report inside the window.
  cpu1=$(cpu_ticks "$pid")
  t1=$(now_ms)
  peak=$(peak_kib "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v label="$label" -v cpu=$(( cpu1 - cpu0 )) -v tick="$TICK" -v wall=$(( t1 - t0 )) \
      -v peak="$peak" -v f0="$frames0" -v changes="$changes" -v figures="$dir/figures" '
    /first frame/ { start = $4 }
    /frames/ { n++; f[n] = $3; at[n] = $5 }
    END {
      # frames per second over the reports after the first one in the window
      for (i = 1; i <= n; i++) if (f[i] > f0) { a = i; break }
      fps = (n > a) ? (f[n] - f[a]) / ((at[n] - at[a]) / 1000) : 0
      printf "%-12s start-up %6.1f ms  %6.1f frames/s  CPU %5.1f %% of a core  peak RSS %6.1f MiB  (%d tune changes)\n",
        label, start, fps, cpu / tick / (wall / 1000) * 100, peak / 1024, changes
      print fps, peak > figures
    }' "$dir/err"
}

# make_links COUNT FOLDER [FOLDERS]: COUNT links to the bundled tunes, "Artist_-_NNNNNN_title.ext",
# so that the titles differ and the thirty tunes take turns in the sorted playlist;
# spread over FOLDERS sub-folders (f000, f001, ...) when FOLDERS is more than 1.
make_links() {
  mkdir -p "$2"
  perl -e 'my ($n, $src, $dst, $folders) = @ARGV;
    opendir(my $d, $src) or die "$src: $!";
    my @t = sort grep { /_-_/ } readdir $d;
    for my $f (0 .. $folders - 1) { mkdir(sprintf("%s/f%03d", $dst, $f)) if $folders > 1 }
    for my $i (0 .. $n - 1) {
      my ($artist, $rest) = split /_-_/, $t[$i % @t], 2;
      my $in = $folders > 1 ? sprintf("%s/f%03d", $dst, $i % $folders) : $dst;
      symlink("$src/$t[$i % @t]", sprintf("%s/%s_-_%06d_%s", $in, $artist, int($i / @t), $rest)) or die "$!";
    }' "$1" "$ROOT/music" "$2" "${3:-1}"
}

# make_zips COUNT FOLDER: the thirty bundled tunes as links, and COUNT zips of one bundled tune each.
make_zips() {
  make_links 30 "$2"
  local i tunes=("$ROOT"/music/*_-_*)
  for i in $(seq 0 $(($1 - 1))); do
    zip -q -j "$2/Zip_-_$(printf %06d "$i").zip" "${tunes[$((i % ${#tunes[@]}))]}"
  done
}

# large_run MODE COUNT [arguments]: one large-collection run, set beside the thirty-tune run of its mode.
large_run() {
  local mode=$1 count=$2; shift 2
  [ -d "$WORK/links-$count" ] || make_links "$count" "$WORK/links-$count"
  run_disk "$mode-$count" "$WORK/links-$count" "$@"
  [ -f "$WORK/$mode/figures" ] || return 0
  local fps peak fps30 peak30
  read -r fps peak <"$WORK/$mode-$count/figures"
  read -r fps30 peak30 <"$WORK/$mode/figures"
  awk -v label="$mode-$count" -v n="$count" -v fps="$fps" -v peak="$peak" -v fps30="$fps30" -v peak30="$peak30" 'BEGIN {
    printf "%-12s %5.1f %% of the thirty-tune rate  %6.0f bytes a tune more at peak\n",
      "", (fps30 > 0 ? fps / fps30 * 100 : 0), (peak - peak30) * 1024 / (n - 30)
  }'
}

echo "musicdisk: $DISK"
[ -n "$AGAINST" ] && echo "against:   $AGAINST"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "runs of $SECONDS_PER_RUN s on Xvfb, sound through SDL's disk driver in real time"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
PARTS=${PARTS:-2d 3d large peer}
echo

case " $PARTS " in *" 2d "*)
  run_disk 2d "$ROOT/music" --forcegdi
  # The ceiling the loop's 10 ms sleep allows, measured with the program's own Sleep.
  SKIN_BENCH=$(dirname "$DISK")/tests/bench/skin_bench
  if [ -x "$SKIN_BENCH" ]; then
    "$SKIN_BENCH" --benchmark_filter=BM_Sleep10 2>/dev/null |
      awk '/BM_Sleep10/ { for (i = 1; i <= NF; i++) if ($i ~ /^ceiling_fps=/) { split($i, c, "="); f = c[2] }
                          sub(/\/s$/, "", f); printf "ceiling      Sleep(10) takes %s ms: %.1f frames/s\n", $2, f }'
  fi ;;
esac
case " $PARTS " in *" 3d "*)
  run_disk 3d "$ROOT/music"
  if [ -x "$BARE_GL" ]; then
    "$BARE_GL" | sed 's/^/bare GL context, clear only: /'
    "$BARE_GL" --draw | sed 's/^/bare GL context, one textured triangle: /'
  fi ;;
esac
case " $PARTS " in *" large "*)
  echo
  for count in ${LARGE:-20000 100000}; do
    large_run 2d "$count" --forcegdi
    large_run 3d "$count"
  done ;;
esac
case " $PARTS " in *" tree "*)
  # The walk against the flat listing: the same TREE (default 100000) links
  # in one folder and in 1,000; then the thirty tunes without and with ZIPS
  # (default 1000) zips of one tune each. Start-up is the figure to read.
  echo
  count=${TREE:-100000}
  [ -d "$WORK/flat" ] || make_links "$count" "$WORK/flat"
  [ -d "$WORK/nested" ] || make_links "$count" "$WORK/nested" 1000
  [ -d "$WORK/thirty" ] || make_links 30 "$WORK/thirty"
  [ -d "$WORK/zips" ] || make_zips "${ZIPS:-1000}" "$WORK/zips"
  for mode in 2d 3d; do
    gdi=()
    [ "$mode" = 2d ] && gdi=(--forcegdi)
    for tree in flat nested thirty zips; do run_disk "$mode-$tree" "$WORK/$tree" "${gdi[@]}"; done
  done ;;
esac
case " $PARTS " in *" scale "*)
  for mode in 2d 3d; do
    gdi=()
    [ "$mode" = 2d ] && gdi=(--forcegdi)
    for round in $(seq "${ROUNDS:-3}"); do
      for scale in 1 2; do run_disk "$mode-x$scale" "$ROOT/music" "${gdi[@]}" --scale "$scale" | tee -a "$WORK/scale.txt"; done
    done
  done
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  # Means over the rounds, and scale 2 against scale 1.
  awk '{ for (i = 1; i <= NF; i++) if ($i == "frames/s") { fps[$1] += $(i - 1); n[$1]++ }
         for (i = 1; i <= NF; i++) if ($i == "CPU") cpu[$1] += $(i + 1) }
       END {
         for (m = 0; m < 2; m++) {
           mode = m ? "3d" : "2d"; a = mode "-x1"; b = mode "-x2"
           if (!n[a] || !n[b]) continue
           printf "%s mean of %d runs: scale 1 %.1f frames/s (CPU %.1f %%), scale 2 %.1f frames/s (CPU %.1f %%): %+.1f %%\n",
             mode, n[a], fps[a] / n[a], cpu[a] / n[a], fps[b] / n[b], cpu[b] / n[b], (fps[b] / fps[a] - 1) * 100
         }
       }' "$WORK/scale.txt" ;;
esac
case " $PARTS " in *" versus "*)
  for round in $(seq "${ROUNDS:-3}"); do
    for mode in ${MODES:-2d 3d}; do
      args=()
      case "$mode" in 2d*) args+=(--forcegdi) ;; esac
      case "$mode" in *-x2) args+=(--scale 2) ;; esac
      RUN_DISK=$AGAINST run_disk "other-$mode" "$ROOT/music" "${args[@]}" | tee -a "$WORK/versus.txt"
      RUN_DISK=$DISK run_disk "this-$mode" "$ROOT/music" "${args[@]}" | tee -a "$WORK/versus.txt"
    done
  done
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  # Means over the rounds, and this binary against the other.
  awk '{ for (i = 1; i <= NF; i++) {
           if ($i == "frames/s") { fps[$1] += $(i - 1); n[$1]++ }
           if ($i == "CPU") cpu[$1] += $(i + 1)
           if ($i == "start-up") start[$1] += $(i + 1)
         } }
       END {
         for (label in n) {
           if (label !~ /^other-/) continue
           mode = substr(label, 7); b = "this-" mode
           if (!n[b]) continue
           printf "%-6s mean of %d runs: other %.1f frames/s, CPU %.1f %%, start-up %.0f ms; this %.1f frames/s, CPU %.1f %%, start-up %.0f ms; frames %+.1f %%, CPU per frame %+.1f %%\n",
             mode, n[label], fps[label] / n[label], cpu[label] / n[label], start[label] / n[label],
             fps[b] / n[b], cpu[b] / n[b], start[b] / n[b], (fps[b] / fps[label] - 1) * 100,
             ((cpu[b] / fps[b]) / (cpu[label] / fps[label]) - 1) * 100
         }
       }' "$WORK/versus.txt" ;;
esac
case " $PARTS " in *" peer "*) ;; *) exit 0 ;; esac

# The peer: the disk in 2D mode playing one tune, and openmpt123 playing the
# same tune in real time, both at once.
echo
mkdir -p "$WORK/one"
cp "$PEER_TUNE" "$WORK/one/"
echo "peer comparison, $(basename "$PEER_TUNE"), $SECONDS_PER_RUN s side by side:"
mkfifo "$WORK/pcm"
openmpt123 --batch --quiet --repeat -1 --samplerate 44100 --stdout --no-float "$PEER_TUNE" >"$WORK/pcm" 2>/dev/null &
peer=$!
pv -qL 176400 <"$WORK/pcm" >/dev/null &
pvpid=$!
sleep 0.5
PIDS+=("$peer" "$pvpid")
peer0=$(cpu_ticks "$peer"); pv0=$(cpu_ticks "$pvpid"); pt0=$(now_ms)
CHANGE_TUNES=0 run_disk peer-2d "$WORK/one" --forcegdi | tee "$WORK/peer-disk.txt"
peer1=$(cpu_ticks "$peer"); pv1=$(cpu_ticks "$pvpid"); pt1=$(now_ms)
disk_pct=$(grep -o 'CPU *[0-9.]*' "$WORK/peer-disk.txt" | awk '{ print $2 }')
awk -v p=$(( peer1 - peer0 )) -v v=$(( pv1 - pv0 )) -v tick="$TICK" -v s=$(( pt1 - pt0 )) -v d="$disk_pct" '
  BEGIN {
    peer = p / tick / (s / 1000) * 100; pv = v / tick / (s / 1000) * 100
    printf "openmpt123   CPU %5.1f %% of a core (pv %4.1f %%)\n", peer, pv
    if (peer > 0) printf "ratio        disk / openmpt123 = %.2f\n", d / peer
  }'
