// The desktop's media controls for the disk: each command is one of the
// disk's own commands (skin/commands.h), and the player's state is published
// to the desktop once per loop turn.
#pragma once

#include <cstdint>

// Offers the controls to the desktop; without a session the disk runs on without them.
void desktopControlsStart();
// One turn: hears the desktop without waiting, acts on the commands received,
// in order, then publishes the state.
void desktopControlsTurn();
void desktopControlsStop();

// The play position of the current tune in microseconds; 0 when stopped or
// nothing is loaded. A repeated tune counts from its start again.
std::int64_t playPositionMicroseconds();
