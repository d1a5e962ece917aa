// Work a thread leaves for its next Sleep, so that it overlaps the pause the
// program asks for instead of adding to it: the device copies a presented
// picture to the window there.
#pragma once

// One slot per thread; setting it again replaces what was there. Whoever
// leaves work drops it, on the same thread, before `context` goes away.
void setIdleWork(void (*work)(void*), void* context);
// Empties this thread's slot if it still holds work for `context`.
void dropIdleWork(void* context);
