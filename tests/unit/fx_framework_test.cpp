// The effect switching: the base effect, the cycle through all six, tune
// changes during an intro, a list rebuilt mid-outro.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fx/fx.h"

namespace {

std::vector<std::string> calls;

// Records every call; the intro and outro last a given number of calls.
class CGFxProbe : public CGFx {
 public:
  CGFxProbe(int id, int introFrames, int outroFrames, int* deaths)
      : id(id), introLeft(introFrames), outroLeft(outroFrames), deaths(deaths) {}
  ~CGFxProbe() override { ++*deaths; }
  void drawFrame(float, float) override { calls.push_back("frame" + std::to_string(id)); }
  bool drawIntro(float, float) override {
    calls.push_back("intro" + std::to_string(id));
    return --introLeft > 0;
  }
  bool drawOutro(float, float) override {
    calls.push_back("outro" + std::to_string(id));
    return --outroLeft > 0;
  }
  int id, introLeft, outroLeft;
  int* deaths;
};

struct FxFramework : ::testing::Test {
  std::int32_t effectIndex = 0;
  bool introPending = true;
  bool switchEffect = false;
  int deaths = 0;

  void SetUp() override { calls.clear(); }
  void TearDown() override { destroyEffects(); }
  void fill(int introFrames, int outroFrames) {
    for (int i = 0; i < 6; ++i) *effects.insertAt(effects.count, 1) = new CGFxProbe(i, introFrames, outroFrames, &deaths);
  }
  void pass() { runEffectPass(effectIndex, introPending, switchEffect, 0.5f, 10.0f); }
  // A tune change asks for a switch only when neither an intro nor a switch is under way.
  void tuneChange() {
    if (!introPending && !switchEffect) switchEffect = true;
  }
};

TEST_F(FxFramework, BaseEffectDoesNothingAndEndsAtOnce) {
  CGFx base;
  base.drawFrame(1, 1);
  EXPECT_FALSE(base.drawIntro(1, 1));
  EXPECT_FALSE(base.drawOutro(1, 1));
}

TEST_F(FxFramework, SwitchesThroughAllSixAndWraps) {
  fill(1, 1);  // every intro and outro ends on its first call
  std::vector<std::string> expected;
  for (int round = 0; round < 7; ++round) {
    int id = round % 6;
    pass();  // intro
    pass();  // normal
    tuneChange();
    pass();  // outro, index moves on
    expected.insert(expected.end(), {"intro" + std::to_string(id), "frame" + std::to_string(id),
                                     "outro" + std::to_string(id)});
    EXPECT_EQ(effectIndex, (id + 1) % 6);
    EXPECT_TRUE(introPending);
    EXPECT_FALSE(switchEffect);
  }
  EXPECT_EQ(calls, expected);
}

TEST_F(FxFramework, TuneChangesDuringAnIntroCauseNoSwitchAndDuringFramesOnlyOne) {
  fill(10, 3);
  pass();
  for (int i = 0; i < 5; ++i) tuneChange();
  EXPECT_FALSE(switchEffect);
  for (int i = 0; i < 9; ++i) pass();
  EXPECT_FALSE(introPending);
  EXPECT_EQ(effectIndex, 0);

  tuneChange();
  pass();
  for (int i = 0; i < 4; ++i) tuneChange();
  pass();
  pass();  // third outro call ends it
  EXPECT_EQ(effectIndex, 1);
  pass();  // next effect's intro starts one frame later
  EXPECT_EQ(calls.back(), "intro1");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "outro0"), 3);
}

TEST_F(FxFramework, ARecreatedListContinuesAnOutroOnTheFreshObject) {
  fill(1, 3);
  effectIndex = 2;
  introPending = false;
  switchEffect = true;
  pass();
  // A device reset rebuilds the list and sets the intro flag; the switch wins.
  destroyEffects();
  EXPECT_EQ(deaths, 6);
  fill(1, 3);
  introPending = true;
  pass();
  pass();
  pass();
  EXPECT_EQ(calls, (std::vector<std::string>{"outro2", "outro2", "outro2", "outro2"}));
  EXPECT_EQ(effectIndex, 3);
  pass();
  EXPECT_EQ(calls.back(), "intro3");
}

TEST_F(FxFramework, AnEmptyListIsLeftAlone) {
  switchEffect = true;
  pass();
  EXPECT_TRUE(switchEffect);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
