# shellcheck shell=bash
# The keys for long lists, through the real keyboard path: Home and End go to
# the first and last tune, Alt with Page Down and Page Up moves a hundred
# (round three tunes: one on, one back), Alt with a letter finds the next
# title with that initial, Control leaves the disk's keys as they are, and
# Home on the first tune leaves it playing. Three long silent tunes; the title
# line tells which is current.
source "$(dirname "$0")/lib.sh"
start_display
mkdir -p "$WORK/run/music"
for t in apple banana cherry; do make_mod "$WORK/run/music/Long_-_$t.mod" 31; done
launch_disk --forcegdi

# The title line's strip, once it has stood still for two looks.
title() { steady_title; }
expect_title() {  # expect_title KEYS WANTED
  xdotool key "$1"
  [ "$(title)" = "$2" ] || fail "$1 did not bring the expected title"
}

cherry=$(title)  # the start position is kept inside a short list: the last tune
xdotool key Home
apple=$(title)
[ "$apple" != "$cherry" ] || fail "Home left the title as it was"
xdotool key alt+Next
banana=$(title)
[ "$banana" != "$apple" ] && [ "$banana" != "$cherry" ] || fail "Alt with Page Down did not move to the second tune"
expect_title alt+Prior "$apple"
expect_title alt+c "$cherry"
expect_title alt+b "$banana"
expect_title End "$cherry"
expect_title b "$apple"
# Control changes none of the disk's keys: B is the next tune, not a title's initial.
expect_title ctrl+b "$banana"
expect_title ctrl+Next "$apple"
expect_title Home "$apple"
quit_with_escape
echo "far moves: ok"
