// The disk's commands: every key, click, media key, the desktop's controls
// and the end of a tune act through these, so each behaves the same whoever
// asks. Reading input and drawing the skin are left to the window procedure.
#pragma once

#include <cstdint>

#include "player/player.h"

namespace command {

// Tune moves. Each plays the tune it lands on, also from a pause or a stop,
// resets the comment and asks for the next effect. Without tunes they do nothing.
// One back or on, round either end (a wrap throws the list 100 pixels).
void previous();
void next();
// n tunes on, or back when negative, round either end, with the page keys'
// glide: 10 pixels a tune, or a 100-pixel throw when the move passed an end.
void moveBy(std::int32_t n);
// To playlist position p, as a click on its line: the list is thrown 12
// pixels a tune. The tune already playing starts again.
void moveTo(std::int32_t p);
// A far move (the first or last tune, a hundred on, a title's initial): the
// list is thrown as by moveTo but no further than a wrap. The tune already
// playing goes on untouched.
void moveFar(std::int32_t p);
// The playlist position n tunes on from the current one, round either end; 0 without tunes.
std::int32_t positionAfter(std::int32_t n);

// The transport. play: from the start, or on from a pause (also one that was
// stopped since); pause: only while playing; resume: only while paused;
// playPause: pause, resume, or play when stopped.
void play();
void pause();
void resume();
void playPause();
void stop();
void toggleRepeat();

// Sets the volume on the bar's own scale, clamped to 0 … volumeTop, and
// shows the bar at it in either mode. Nothing when it has that volume already.
void setVolume(std::int32_t level);
// Sets the volume the pointer at x on the bar stands for, showing the bar
// filled to the pointer; always redraws, as a drag does.
void setVolumeFromBar(std::int32_t x);

// A new playlist has taken the old one's place (a drop): its start position
// plays with the list at rest, the comment and effect following as on a move.
void startNewPlaylist();

// Asks the program to end once the messages before it are handled.
void quit();

// What plays: nothing loaded (no player yet, or a tune that failed to load)
// counts as stopped, so unlike the halt rule this is what is heard.
CGPlayerStatus status();

}  // namespace command
