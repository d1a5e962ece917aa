# shellcheck shell=bash
# The disk for MUSICDISK_SOAK_SECONDS (90 by default) with a key press every
# 50 ms, most of them moving through the playlist, the rest pausing, stopping,
# starting and toggling repeat: it must keep running and drawing, end on
# Escape with 0, and hold no more file descriptors or threads than it began
# with. Resident memory before and after is printed, not judged.
# Usage: soak.sh PROGRAM SOURCE [2d|3d]
source "$(dirname "$0")/lib.sh"
MODE=${3:-2d}
ARGS=()
[ "$MODE" = 2d ] && ARGS=(--forcegdi)
SECONDS_WANTED=${MUSICDISK_SOAK_SECONDS:-90}

status_of() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$DISK_PID/status"; }
fds() { ls "/proc/$DISK_PID/fd" | wc -l; }

start_display
TUNES=30 start_disk "${ARGS[@]}"
sleep 2  # past the first tune's load and the first frames
rss_before=$(status_of VmRSS) fds_before=$(fds) threads_before=$(status_of Threads)

# One round of 20 keys: a second of presses at 50 ms apart.
round=(Down Down Down Up Down Next Down Down Prior Down c Down c Down v Down x Down r r)
keys=0
start=$(date +%s)
while [ $(($(date +%s) - start)) -lt "$SECONDS_WANTED" ]; do
  timeout 20 xdotool key --delay 50 "${round[@]}" || fail "xdotool hung: the display is not answering"
  keys=$((keys + ${#round[@]}))
  kill -0 "$DISK_PID" 2>/dev/null || fail "the program ended after $keys keys"
done
elapsed=$(($(date +%s) - start))
sleep 2  # the last tune's load settles
rss_after=$(status_of VmRSS) fds_after=$(fds) threads_after=$(status_of Threads)

shoot "$WORK/a.png"
sleep 0.5
shoot "$WORK/b.png"
differ "$WORK/a.png" "$WORK/b.png" 640x480+0+0 || fail "the picture stands still after the soak"
quit_with_escape

echo "soak ($MODE): $elapsed s, $keys keys; resident memory ${rss_before} kB before, ${rss_after} kB after;" \
  "file descriptors $fds_before -> $fds_after; threads $threads_before -> $threads_after"
[ "$fds_after" -le "$fds_before" ] || fail "file descriptors grew from $fds_before to $fds_after"
[ "$threads_after" -le "$threads_before" ] || fail "threads grew from $threads_before to $threads_after"
echo "soak ($MODE): ok"
