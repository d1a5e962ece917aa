// Hooks that tests use to steer the platform layer; the program never calls them.
#pragma once

#include <cstdint>

// Replaces the high-resolution counter by a fixed value (ticks at
// `frequency` per second) until testingRestoreCounter().
void testingSetCounter(std::int64_t frequency, std::int64_t ticks);
void testingRestoreCounter();

// Makes the next folder listings fail after `entries` names with a read error
// other than the end of the listing; a negative value switches this off.
void testingFailListingAfter(int entries);
