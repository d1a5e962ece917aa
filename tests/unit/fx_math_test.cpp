// The effects' math: rotation from angles, transforms and world matrices,
// single-precision functions, the random sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "fx/fx_math.h"

namespace {

// Double-precision 3×3 matrix indexed m[row][column]; it serves as the reference that the
// single-precision rotation is checked against.
struct Mat3 {
  double m[3][3];
};

// Plain matrix product a·b; r is value-initialised to zeros so the triple loop can accumulate into
// it.
Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// Textbook rotations for column vectors.
Mat3 rx(double a) { return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}}; }
// Unlike rx and rz, the positive sine sits above the diagonal here, in row 0, column 2.
Mat3 ry(double a) { return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}}; }
Mat3 rz(double a) { return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }

// Compares all nine entries to within 1e-6 and tags any failure with the case name, row and
// column.
void expectRotation(const CGTransform& t, const double expected[3][3], const char* what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t.rotation[i][j], expected[i][j], 1e-6) << what << " " << i << j;
}

TEST(FxMath, RotationFromAnglesByHand) {
  const double h = 0.70710678118654752;  // sin and cos of pi/4
  // Each case pairs angles with a matrix worked out by hand; the 1e-6 tolerance absorbs the
  // rounding of the float angles for pi/2 and pi/4.
  struct Case {
    const char* what;
    CGAngles angles;
    double expected[3][3];
  } cases[] = {
      {"identity", {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"z quarter turn", {0, 0, 1.5707964f}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {"z eighth turn", {0, 0, 0.78539819f}, {{h, -h, 0}, {h, h, 0}, {0, 0, 1}}},
      {"x eighth turn", {0.78539819f, 0, 0}, {{1, 0, 0}, {0, h, -h}, {0, h, h}}},
      {"y eighth turn", {0, 0.78539819f, 0}, {{h, 0, h}, {0, 1, 0}, {-h, 0, h}}},
      {"all quarter turns", {1.5707964f, 1.5707964f, 1.5707964f}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    CGTransform t;
    rotationFromAngles(t, c.angles);
    expectRotation(t, c.expected, c.what);
  }
}

TEST(FxMath, RotationIsTheProductRxRyRz) {
  const CGAngles cases[] = {{0.3f, -1.2f, 2.5f}, {-3.0f, 0.7f, 0.1f}, {5.0f, 5.0f, 5.0f}};
  for (const CGAngles& a : cases) {
    // The expected matrix is Rx·Ry·Rz in that order; angles such as 5 and -3 check that no range
    // limit is assumed.
    Mat3 r = product(product(rx(a.x), ry(a.y)), rz(a.z));
    CGTransform t;
    rotationFromAngles(t, a);
    expectRotation(t, r.m, "product");
  }
}

TEST(FxMath, TransformsAndWorldMatrix) {
  CGTransform t;
  initTransform(t, 1, 2, 3, 4);
  const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  expectRotation(t, identity, "init");
  EXPECT_EQ(t.position[0], 1.0f);
  EXPECT_EQ(t.position[2], 3.0f);
  for (float s : t.scale) EXPECT_EQ(s, 4.0f);

  // Quarter turn about z, scale (2, 3, 4), moved to (5, 6, 7): worked out by hand.
  const float position[3] = {5, 6, 7};
  const float scale[3] = {2, 3, 4};
  // Row i of the world matrix is rotation row i times scale[i]: row 0 (0, -1, 0)·2 gives (0, -2,
  // 0), and row 1 (1, 0, 0)·3 gives (3, 0, 0); the position fills row 3.
  setTransformScaled(t, {0, 0, 1.5707964f}, position, scale);
  float m[4][4];
  toWorldMatrix(t, m);
  const float expected[4][4] = {{0, -2, 0, 0}, {3, 0, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[i][j], expected[i][j], 1e-6) << i << j;
  // The point (1, 1, 1) is scaled, rotated, then moved.
  float p[3] = {};
  // Treats (1, 1, 1, 1) as a row vector times m: x = 0+3+0+5 = 8, y = -2+0+0+6 = 4, z = 0+0+4+7 =
  // 11.
  for (int j = 0; j < 3; ++j) p[j] = m[0][j] + m[1][j] + m[2][j] + m[3][j];
  EXPECT_NEAR(p[0], 8, 1e-6);
  EXPECT_NEAR(p[1], 4, 1e-6);
  EXPECT_NEAR(p[2], 11, 1e-6);

  // A single scale of 0 zeroes the first three rows, so every point maps onto the position.
  setTransform(t, {0.4f, 0.5f, 0.6f}, position, 0);
  toWorldMatrix(t, m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m[i][j], 0.0f) << "zero scale collapses onto the position";
  EXPECT_EQ(m[3][0], 5.0f);
  EXPECT_EQ(m[3][3], 1.0f);
}

TEST(FxMath, SinglePrecisionFunctions) {
  // Exact equality: the single-precision result must match the double result rounded to float.
  EXPECT_EQ(sinSingle(1.0f), static_cast<float>(std::sin(1.0)));
  EXPECT_EQ(cosSingle(1.0f), static_cast<float>(std::cos(1.0)));
  EXPECT_EQ(absSingle(-2.5f), 2.5f);
  EXPECT_EQ(absSingle(2.5f), 2.5f);
  // cos of the single-precision pi/2 is not quite 0.
  EXPECT_NE(cosSingle(1.5707964f), 0.0f);
}

TEST(FxMath, RandomSequenceStartsAtOneAndIsNeverSeeded) {
  // randomState is global, so it is saved here and restored at the end to keep other tests
  // unaffected.
  std::uint32_t saved = randomState;
  randomState = 1;
  // From state 1, the first ten draws must match exactly.
  const std::int32_t first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (std::int32_t expected : first) EXPECT_EQ(randomNext(), expected);
  randomState = 1;
  EXPECT_FLOAT_EQ(rnd(), 41.0f / 32767.0f);
  // The draw is bits 16 to 30: every value lies in 0 … 32767, and rnd in 0 … 1.
  for (int i = 0; i < 100000; ++i) {
    float r = rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
  }
  randomState = saved;
}

// The 2e-4 tolerance allows for single-precision loss at large angles such as 12345.
TEST(FxMath, WrappedAnglesGiveTheSamePicture) {
  for (float angle : {1.0f, 7.0f, 100.0f, -40.0f, 12345.0f}) {
    float wrapped = wrapAngle(angle, twoPi);
    EXPECT_LT(std::fabs(wrapped), twoPi);
    EXPECT_NEAR(sinSingle(wrapped), sinSingle(angle), 2e-4) << angle;
    EXPECT_NEAR(cosSingle(wrapped), cosSingle(angle), 2e-4) << angle;
  }
  EXPECT_EQ(wrapAngle(3.0f, twoPi), 3.0f) << "inside one period nothing changes";
}

}  // namespace
