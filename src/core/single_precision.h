// Single-precision numbers the program's arithmetic is built on: its pi and
// the sine of a single-precision argument. The values are part of the behaviour.
#pragma once

#include <cmath>

// Pi as a float holds it; every angle of the program is reckoned with this one.
constexpr float singlePi = 3.1415927f;

// The sine of an argument first narrowed to single precision, as the playlist's waves take it.
inline double sinOfSingle(double argument) { return std::sin(static_cast<double>(static_cast<float>(argument))); }
