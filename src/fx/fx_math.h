// The effects' small 3D kit: Euler angles, transform records, world matrices,
// single-precision sine/cosine/abs and the one random generator. Drawing is
// left to the effects.
#pragma once

#include <cstdint>

#include "core/single_precision.h"
#include "platform/d3d9.h"

struct CGAngles {
  float x, y, z;  // radians about the x, y and z axes
};

struct CGTransform {
  float rotation[3][3];  // row-major
  float position[3];
  float scale[3];  // x, y, z
};

// One object of an effect (a cube, a small star).
struct CGPlacement {
  float position[3];
  CGAngles angles;
  float scale[3];
};

// Computed in double precision and stored back as single, as every effect
// expects of its sines and cosines.
float sinSingle(float x);
float cosSingle(float x);
float absSingle(float x);

// Rx(x)·Ry(y)·Rz(z) for column vectors, kept unchanged as the upper 3 × 3 of
// a row-vector matrix.
void rotationFromAngles(CGTransform& transform, const CGAngles& angles);
void initTransform(CGTransform& transform, float x, float y, float z, float s);
void setTransform(CGTransform& transform, const CGAngles& angles, const float position[3], float s);
void setTransformScaled(CGTransform& transform, const CGAngles& angles, const float position[3],
                        const float scale[3]);
// Rows 1-3: rotation rows each times their own scale factor; row 4: position, 1.
void toWorldMatrix(const CGTransform& transform, float m[4][4]);
inline void toWorldMatrix(const CGTransform& transform, D3DMATRIX& matrix) { toWorldMatrix(transform, matrix.m); }

// The classic linear congruential generator, process-wide, starting at 1 and
// never seeded, so every run sees the same sequence.
extern std::uint32_t randomState;
// Advances the state; bits 16 to 30 of the new state, 0 … 32767.
std::int32_t randomNext();
// One fresh draw divided by 32767: 0 … 1 inclusive.
float rnd();

// Growing angles are kept within one whole period of every use they have, so
// single precision never runs out of resolution after hours of play.
constexpr double twoPi = 6.283185307179586;
float wrapAngle(float angle, double period);

