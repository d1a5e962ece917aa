// Values of the 3D declarations that the program's behaviour depends on.
#include <gtest/gtest.h>

#include "platform/d3d9.h"

TEST(D3d9Header, ValuesTheProgramDependsOn) {
  EXPECT_EQ(static_cast<DWORD>(D3DERR_DEVICENOTRESET), 0x88760869u);
  EXPECT_TRUE(FAILED(D3DERR_DEVICENOTRESET));
  EXPECT_EQ(D3DCOLOR_ARGB(0x64, 0x37, 0, 0), 0x64370000u);
  EXPECT_EQ(sizeof(D3DMATRIX), 64u);
  D3DMATRIX m{};
  m._43 = 2.0f;
  EXPECT_EQ(m.m[3][2], 2.0f);
}
