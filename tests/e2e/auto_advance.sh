# shellcheck shell=bash
# At a tune's end the next one starts by itself, wrapping from the last
# playlist line to the first; with repeat on (R) the tune starts again
# instead, and with repeat off again the advance comes back. Three short
# silent tunes of 2.56 s each; the title line tells which one is current.
source "$(dirname "$0")/lib.sh"
start_display
mkdir -p "$WORK/run/music"
for t in alpha beta gamma; do make_mod "$WORK/run/music/Short_-_$t.mod" 2; done
launch_disk --forcegdi

# The title line's strip, left of the repeat toggle: pressing R must not
# count as a change of title.
title() { title_strip; }
# changes SECONDS: how often the title line changes within that time.
changes() {
  local n=0 t prev now end=$(($(date +%s%N) + $1 * 1000000000))
  prev=$(title)
  while [ "$(date +%s%N)" -lt "$end" ]; do
    sleep 0.2
    now=$(title)
    [ "$now" = "$prev" ] || n=$((n + 1))
    prev=$now
  done
  echo "$n"
}

n=$(changes 7)
[ "$n" -ge 2 ] || fail "the title line changed $n times in 7 s with repeat off"
# Right after a change, a whole tune's time is left to switch repeat on.
before=$(title)
wait_until '[ "$(title)" != "$before" ]' 4 || fail "no advance within a tune's time"
xdotool key r
n=$(changes 6)
[ "$n" = 0 ] || fail "the title line changed $n times in 6 s with repeat on"
xdotool key r
n=$(changes 4)
[ "$n" -ge 1 ] || fail "no advance after repeat went off again"
quit_with_escape
echo "automatic advance and repeat: ok"
