// Rotation from Euler angles, transform records and the random generator.
#include "fx/fx_math.h"

#include <cmath>

// One state is shared by all effects, so the order in which they draw decides which numbers each
// one sees.
std::uint32_t randomState = 1;

float sinSingle(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float cosSingle(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float absSingle(float x) { return static_cast<float>(std::fabs(static_cast<double>(x))); }

// Each sine and cosine is taken once. All angles zero gives the identity. Angles (0, 0, a) give a
// pure z rotation in the top-left 2 × 2, with r[0][1] = -sin a.
void rotationFromAngles(CGTransform& transform, const CGAngles& angles) {
  float sx = sinSingle(angles.x), cx = cosSingle(angles.x);
  float sy = sinSingle(angles.y), cy = cosSingle(angles.y);
  float sz = sinSingle(angles.z), cz = cosSingle(angles.z);
  float(&r)[3][3] = transform.rotation;
  r[0][0] = cz * cy;
  r[0][1] = -cy * sz;
  r[0][2] = sy;
  r[1][0] = sz * cx + cz * sy * sx;
  r[1][1] = cz * cx - sz * sy * sx;
  r[1][2] = -sx * cy;
  r[2][0] = sz * sx - cz * sy * cx;
  r[2][1] = cz * sx + sz * sy * cx;
  r[2][2] = cx * cy;
}

// Resets the rotation to the identity and sets the given position and one uniform scale on all
// three axes.
void initTransform(CGTransform& transform, float x, float y, float z, float s) {
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) transform.rotation[row][col] = row == col ? 1.0f : 0.0f;
  transform.position[0] = x;
  transform.position[1] = y;
  transform.position[2] = z;
  transform.scale[0] = transform.scale[1] = transform.scale[2] = s;
}

void setTransform(CGTransform& transform, const CGAngles& angles, const float position[3], float s) {
  rotationFromAngles(transform, angles);
  for (int i = 0; i < 3; ++i) {
    transform.position[i] = position[i];
    transform.scale[i] = s;
  }
}

void setTransformScaled(CGTransform& transform, const CGAngles& angles, const float position[3],
                        const float scale[3]) {
  rotationFromAngles(transform, angles);
  for (int i = 0; i < 3; ++i) {
    transform.position[i] = position[i];
    transform.scale[i] = scale[i];
  }
}

// Each row is scaled on its own. Scale (2, 1, 1) doubles only the first row, which stretches the
// model along its x axis for row vectors.
void toWorldMatrix(const CGTransform& transform, float m[4][4]) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[row][col] = transform.rotation[row][col] * transform.scale[row];
    m[row][3] = 0.0f;
  }
  // The translation goes in the bottom row, as Direct3D's row-vector matrices expect.
  for (int col = 0; col < 3; ++col) m[3][col] = transform.position[col];
  m[3][3] = 1.0f;
}

std::int32_t randomNext() {
  // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 214013 + 2531011 =
  // 2745024, and 2745024 >> 16 gives 41.
  randomState = randomState * 214013u + 2531011u;
  return static_cast<std::int32_t>((randomState >> 16) & 0x7FFFu);
}

// A draw of 0 maps to 0.0 and a draw of 32767 to exactly 1.0.
float rnd() { return static_cast<float>(randomNext()) / 32767.0f; }

float wrapAngle(float angle, double period) {
  // Angles inside the open range are returned unchanged. Otherwise fmod keeps the sign: 20 with
  // period 2π gives about 1.15, and -20 gives about -1.15.
  if (angle < period && angle > -period) return angle;
  return static_cast<float>(std::fmod(static_cast<double>(angle), period));
}
