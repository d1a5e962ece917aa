// The desktop's media controls for the disk: each command becomes the key
// message the disk's own keys post to the main window, and the player's
// state is published to the desktop once per loop turn.
#pragma once

#include <cstdint>

// Offers the controls to the desktop; without a session the disk runs on without them.
void desktopControlsStart();
// One turn: hears the desktop without waiting, acts on at most one command
// (each is chosen by the state the previous one left), publishes the state.
void desktopControlsTurn();
void desktopControlsStop();

// The play position of the current tune in microseconds; 0 when stopped or
// nothing is loaded. A repeated tune counts from its start again.
std::int64_t playPositionMicroseconds();
