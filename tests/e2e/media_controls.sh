# shellcheck shell=bash
# The desktop's media controls on a private session bus: the disk owns its
# name, Next changes the title, Pause is silence, PlayPause resumes, a key
# press is announced, repeat holds a tune at its end, hostile calls are
# refused while the disk goes on drawing, Quit ends with 0; without a
# session bus the disk runs and says so once. The keyboard's media keys act
# too, a name beyond ASCII reaches the desktop as the file names it, a second
# disk takes an instance name, and Raise restores the minimised skin.
# Usage: media_controls.sh PROGRAM SOURCE [2d|3d]
source "$(dirname "$0")/lib.sh"
ARGS=()
[ "${3:-2d}" = 2d ] && ARGS=(--forcegdi)
NAME=org.mpris.MediaPlayer2.musicdisk
PLAYER=org.mpris.MediaPlayer2.Player

call() { dbus-send --session --print-reply --reply-timeout=5000 --dest=$NAME /org/mpris/MediaPlayer2 "$@"; }
# get INTERFACE PROPERTY: the property's value as dbus-send prints it.
get() { call org.freedesktop.DBus.Properties.Get "string:$1" "string:$2" | sed -n '2,$p'; }
status() { get $PLAYER PlaybackStatus | grep -o '"[A-Za-z]*"' | tr -d '"'; }
title() { get $PLAYER Metadata | grep -A1 '"xesam:title"' | tail -1 | sed 's/.*string "\(.*\)"/\1/'; }
status_is() { [ "$(status)" = "$1" ]; }
title_is_not() { [ "$(title)" != "$1" ]; }
name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" |
    grep -q 'boolean true'
}
still_drawing() {
  shoot "$WORK/a.png"
  wait_until 'shows_change "$WORK/a.png" 640x480+0+0' 5 || fail "the picture stands still ($1)"
}

start_display
start_disk "${ARGS[@]}"
wait_until 'name_owned $NAME' 10 || fail "the disk did not take its name on the bus: $(cat "$WORK/disk.err")"
[ "$(get org.mpris.MediaPlayer2 Identity | grep -o '".*"')" = '"Brask & Wendrel Quorvel #1"' ] || fail "identity"
wait_until 'status_is Playing' 5 || fail "not playing at the start: $(status)"

# Next moves to the following tune, which plays.
first=$(title)
[ -n "$first" ] || fail "no title in the metadata: $(get $PLAYER Metadata)"
call $PLAYER.Next >/dev/null
wait_until 'title_is_not "$first"' 5 || fail "Next left the title at $first"
status_is Playing || fail "the next tune does not play: $(status)"

# Pause is silence in what is played; PlayPause resumes the sound.
call $PLAYER.Pause >/dev/null
wait_until 'status_is Paused' 5 || fail "Pause gave $(status)"
sleep 0.5  # what the device had buffered before the pause
quiet_from=$(audio_bytes)
wait_until '[ "$(audio_bytes)" -ge $((quiet_from + AUDIO_BYTES_PER_SECOND)) ]' 10 || fail "the sound device stopped writing"
[ "$(loudest_sample "$quiet_from")" = 0 ] || fail "sound while paused: $(loudest_sample "$quiet_from")"
call $PLAYER.PlayPause >/dev/null
wait_until 'status_is Playing' 5 || fail "PlayPause after a pause gave $(status)"
loud_from=$(audio_bytes)
loud() { [ "$(loudest_sample "$loud_from")" -gt 0 ]; }
wait_until 'loud' 5 || fail "no sound after PlayPause"

# A key press is announced to whoever listens.
dbus-monitor --session "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='/org/mpris/MediaPlayer2'" \
  >"$WORK/signals.log" 2>&1 &
PIDS+=($!)
sleep 0.5
xdotool key c
announced() { grep -A3 '"PlaybackStatus"' "$WORK/signals.log" | grep -q '"Paused"'; }
wait_until 'announced' 5 || fail "no PropertiesChanged for the key press: $(cat "$WORK/signals.log")"
xdotool key c
wait_until 'status_is Playing' 5 || fail "C again gave $(status)"

# The keyboard's own media keys, with the disk in focus.
xdotool key XF86AudioPlay
wait_until 'status_is Paused' 5 || fail "the play/pause key gave $(status)"
xdotool key XF86AudioPlay
wait_until 'status_is Playing' 5 || fail "the play/pause key again gave $(status)"
before=$(title)
xdotool key XF86AudioNext
wait_until 'title_is_not "$before"' 5 || fail "the next key left the title at $before"
xdotool key XF86AudioStop
wait_until 'status_is Stopped' 5 || fail "the stop key gave $(status)"
call $PLAYER.PlayPause >/dev/null
wait_until 'status_is Playing' 5 || fail "PlayPause while stopped gave $(status)"

# The volume goes through the volume bar and is read back in its steps.
call org.freedesktop.DBus.Properties.Set string:$PLAYER string:Volume variant:double:0.5 >/dev/null
volume_half() { get $PLAYER Volume | grep -q 'double 0.50505'; }
wait_until 'volume_half' 5 || fail "Volume 0.5 reads $(get $PLAYER Volume)"

# Hostile calls: each is refused, none stops the disk.
huge=$(head -c 3000000 /dev/zero | tr '\0' a)
refused() { ! "$@" >/dev/null 2>"$WORK/refusal" && [ -s "$WORK/refusal" ]; }
refused call $PLAYER.OpenUri "string:$huge" || fail "a 3 MB OpenUri was not refused"
refused call $PLAYER.Next string:surplus || fail "Next with an argument was not refused"
refused call org.freedesktop.DBus.Properties.Set string:$PLAYER string:Volume variant:string:loud ||
  fail "a Volume that is not a number was not refused"
refused call org.freedesktop.DBus.Properties.Set string:$PLAYER string:LoopStatus variant:string:Sometimes ||
  fail "an unknown LoopStatus was not refused"
refused call org.freedesktop.DBus.Properties.Set string:$PLAYER string:PlaybackStatus variant:string:Paused ||
  fail "a read-only property was set"
# A flood of property sets and reads, sent without waiting for answers.
for i in $(seq 100); do
  dbus-send --session --dest=$NAME /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Set \
    string:$PLAYER string:Volume "variant:double:0.$((i % 10))"
  dbus-send --session --dest=$NAME /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.GetAll string:$PLAYER
done
still_drawing "after the flood"
wait_until 'status_is Playing' 10 || fail "no answer after the flood"

call org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Quit"
name_owned $NAME && fail "the name is still owned after Quit"

# Repeat holds a short tune at its end; back to the playlist, the next follows.
rm -rf "$WORK/run"
mkdir -p "$WORK/run/music"
for t in alpha beta; do make_mod "$WORK/run/music/Short_-_$t.mod" 2; done  # 2.56 s each
# Sorted first (a capital before the small letters): the tune after the last.
make_mod "$WORK/run/music/Café_-_Olé_Дом.mod" 2
launch_disk "${ARGS[@]}"
wait_until 'name_owned $NAME' 10 || fail "the second disk did not take its name"
call org.freedesktop.DBus.Properties.Set string:$PLAYER string:LoopStatus variant:string:Track >/dev/null
loop_is() { [ "$(get $PLAYER LoopStatus | grep -o '"[A-Za-z]*"')" = "\"$1\"" ]; }
wait_until 'loop_is Track' 5 || fail "LoopStatus reads $(get $PLAYER LoopStatus)"
held=$(title)
sleep 4
[ "$(title)" = "$held" ] || fail "repeat did not hold $held at its end"
call org.freedesktop.DBus.Properties.Set string:$PLAYER string:LoopStatus variant:string:None >/dev/null
wait_until 'loop_is Playlist' 5 || fail "LoopStatus None reads $(get $PLAYER LoopStatus)"
wait_until 'title_is_not "$held"' 5 || fail "no advance with repeat off"
[ "$(title)" = "Olé Дом" ] || fail "the title after the wrap reads $(title)"
artist() { get $PLAYER Metadata | grep -A2 '"xesam:artist"' | tail -1 | sed 's/.*string "\(.*\)"/\1/'; }
[ "$(artist)" = "Café" ] || fail "the artist reads $(artist)"

# A second disk on the same bus takes a name of its own.
(cd "$WORK/run" && SDL_AUDIODRIVER=dummy exec "$MUSICDISK" --forcegdi >/dev/null 2>"$WORK/second.err") &
second=$!
PIDS+=("$second")
wait_until 'name_owned "$NAME.instance$second"' 10 || fail "the second disk has no instance name: $(cat "$WORK/second.err")"
dbus-send --session --print-reply --dest="$NAME.instance$second" /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null
wait_until '! kill -0 "$second" 2>/dev/null' 10 || fail "the second disk did not quit"

# Raise brings the minimised skin back, under a window manager.
start_window_manager
map_state() { xwininfo -id "$WINDOW" | awk '/Map State/ {print $3}'; }
click_skin 570 40
unmapped() { [ "$(map_state)" = IsUnMapped ]; }
wait_until 'unmapped' 5 || fail "not minimised: $(map_state)"
call org.mpris.MediaPlayer2.Raise >/dev/null
viewable() { [ "$(map_state)" = IsViewable ]; }
wait_until 'viewable' 5 || fail "Raise did not restore the skin: $(map_state)"

call org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the second Quit"
# What the disk says itself, without SDL's notes on its sound capture.
said() { grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$WORK/disk.err" || true; }
[ -z "$(said)" ] || fail "stderr with a session bus: $(said)"

# Without a session bus: one line, and the disk as ever.
DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" launch_disk "${ARGS[@]}"
still_drawing "without a session bus"
quit_with_escape
[ "$(said | grep -c 'no session bus')" = 1 ] || fail "not one line about the bus: $(said)"
[ "$(said | wc -l)" = 1 ] || fail "more on stderr: $(said)"
echo "media controls (${3:-2d}): ok"
