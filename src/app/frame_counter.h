// A diagnostic for measuring the running program: when MUSICDISK_FRAME_COUNTER
// is set, standard error gets the time to the first frame and, once a second,
// the frames drawn so far. Nothing else of the program depends on it.
#pragma once

// Called first thing at start-up: the clock of the diagnostic starts here.
void frameCounterStart();
// Called after every frame of the main loop.
void frameCounterTick();
