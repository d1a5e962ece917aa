// The player over the sound stand-in: the transport table, tune changes,
// volume, failed loads, the end-of-tune queries and the music level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "player/player.h"
#include "test_mod.h"

namespace {

// Position and length queries report this all-ones value when there is no valid channel, as after
// a failed load or once the music is freed.
constexpr QWORD allOnes = ~QWORD(0);

// Pumps the mixer by `frames` stereo frames of 16-bit samples, two samples per frame, so 10000
// frames move the play position by 40000 bytes, which framesPlayed divides back by 4.
void render(int frames) {
  std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
  testingRenderAudio(out.data(), frames);
}

// Frames played since the channel's last restart.
QWORD framesPlayed(CGPlayer& p) { return p.playPosition() / 4; }

struct Player : ::testing::Test {
  TestFolder folder;
  CGPlayer p;
  CGString tune, other;

  // Each test writes its two tunes into a fresh folder, so no test depends on files left by
  // another.
  void SetUp() override {
    // No output device: the test pumps the mixer.
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    std::string a = folder.file("a.mod"), b = folder.file("b.xm");
    ASSERT_TRUE(writeTestFile(a, makeTestMod({2, 1, 0})));
    ASSERT_TRUE(writeTestFile(b, makeTestMod({1, 2, -1})));
    tune = CGString::fromText(static_cast<std::int32_t>(a.size()), a.c_str());
    other = CGString::fromText(static_cast<std::int32_t>(b.size()), b.c_str());
  }
  // Freeing BASS after every test lets the next SetUp call BASS_Init again; a second init without
  // a free would fail.
  void TearDown() override { BASS_Free(); }
};

TEST_F(Player, StartsEmptyAndHalted) {
  EXPECT_EQ(p.channel, 0u);
  EXPECT_FALSE(p.paused);
  EXPECT_TRUE(p.stopped);
  EXPECT_EQ(p.volume, 0);
  EXPECT_TRUE(p.isHalted());
  EXPECT_FALSE(repeatOn);
}

// Each row reaches its state by rendering 10000 frames and then pausing and/or stopping, presses
// one key, renders 1000 more frames and checks the flags, status and frames played. Kept means the
// 1000 frames were not played (10000), continued means they were (11000), and restarted means the
// count began again at zero (1000). For example, paused then X resumes, giving 10000 + 1000 =
// 11000.
TEST_F(Player, TransportTable) {
  enum Before { playing, paused, stopped, stoppedWhilePaused };
  enum Key { C, V, X };
  enum Where { kept, continued, restarted };
  struct Row {
    Before before;
    Key key;
    bool paused, stopped;
    Where where;
  };
  const Row rows[] = {
      {playing, C, true, false, kept},
      {playing, V, false, true, kept},
      {playing, X, false, false, restarted},
      {paused, C, false, false, continued},
      {paused, V, true, true, kept},
      {paused, X, false, false, continued},
      {stopped, C, false, true, kept},
      {stopped, V, false, true, kept},
      {stopped, X, false, false, restarted},
      {stoppedWhilePaused, C, true, true, kept},
      {stoppedWhilePaused, V, true, true, kept},
      {stoppedWhilePaused, X, false, false, continued},
  };
  for (const Row& r : rows) {
    // Indexing the string with the key enum turns C, V and X back into their letters for the
    // trace.
    SCOPED_TRACE(testing::Message() << "state " << r.before << ", key " << "CVX"[r.key]);
    // Each row plays the tune afresh, so the expected counts all start from zero.
    p.playTune(tune);
    render(10000);
    if (r.before == paused || r.before == stoppedWhilePaused) p.togglePause();
    if (r.before == stopped || r.before == stoppedWhilePaused) p.stopPlayback();
    if (r.key == C) p.togglePause();
    if (r.key == V) p.stopPlayback();
    if (r.key == X) p.startPlayback();
    render(1000);
    EXPECT_EQ(p.paused, r.paused);
    EXPECT_EQ(p.stopped, r.stopped);
    EXPECT_EQ(p.isHalted(), r.paused || r.stopped);
    const CGPlayerStatus status =
        r.stopped ? CGPlayerStatus::stopped : r.paused ? CGPlayerStatus::paused : CGPlayerStatus::playing;
    EXPECT_EQ(p.status(), status);
    QWORD expected = r.where == kept ? 10000 : r.where == continued ? 11000 : 1000;
    EXPECT_EQ(framesPlayed(p), expected);
  }
}

TEST_F(Player, ChangingTheTuneWhilePausedPlaysTheNewOne) {
  p.playTune(tune);
  render(5000);
  p.togglePause();
  // The old handle is kept so that it can be queried after the change.
  DWORD old = p.channel;
  EXPECT_EQ(p.playTune(other), 0);
  EXPECT_FALSE(p.paused);
  EXPECT_FALSE(p.stopped);
  render(1000);
  EXPECT_EQ(framesPlayed(p), 1000u);
  EXPECT_EQ(p.tuneLength(), 64u * 2 * 882 * 4);
  EXPECT_EQ(BASS_ChannelGetPosition(old), allOnes) << "the previous music is freed";
}

TEST_F(Player, VolumeCarriesOverToTheNextTune) {
  p.setVolume(37);
  EXPECT_EQ(p.volume, 37);
  // With no channel the volume query reports all ones, while the stored volume still holds 37 for
  // the next tune.
  EXPECT_EQ(p.channelVolume(), ~DWORD(0)) << "no channel yet";
  p.playTune(tune);
  EXPECT_EQ(p.channelVolume(), 37u);
  p.setVolume(64);
  EXPECT_EQ(p.channelVolume(), 64u);
  p.playTune(other);
  EXPECT_EQ(p.channelVolume(), 64u);
}

// A failed load leaves no channel without marking the player stopped; position and length then
// both read all ones, so the end-of-tune check (position at or past length) moves on at once.
TEST_F(Player, AFailedLoadLeavesNoChannelAndEndsTheTuneAtOnce) {
  p.playTune(tune);
  p.playTune(CGString::view("music/no such tune.mod"));
  EXPECT_EQ(p.channel, 0u);
  EXPECT_FALSE(p.stopped);
  p.togglePause();
  EXPECT_FALSE(p.paused) << "pause does nothing without a channel";
  p.startPlayback();
  EXPECT_EQ(p.playPosition(), allOnes);
  EXPECT_EQ(p.tuneLength(), allOnes);
  EXPECT_GE(p.playPosition(), p.tuneLength()) << "the end-of-tune test moves on";
  p.stopPlayback();
  EXPECT_TRUE(p.stopped);
}

TEST_F(Player, AFinishedTuneReadsPositionAtOrPastItsLength) {
  p.playTune(tune);
  QWORD length = p.tuneLength();
  ASSERT_EQ(length, 2u * 64 * 882 * 4);
  // Length / 4 frames minus one leaves the position 4 bytes, one frame, short of the length.
  render(static_cast<int>(length / 4) - 1);
  EXPECT_LT(p.playPosition(), length);
  render(1);
  EXPECT_GE(p.playPosition(), length);
  render(20000);
  EXPECT_GE(p.playPosition(), length) << "with repeat on the tune goes on, still past its end";
  p.startPlayback();
  EXPECT_EQ(p.playPosition(), 0u);
}

// Guards against a tune change leaking the previous music: the library holds
// only 64 at once, so a leak would fail long before the end.
TEST_F(Player, HundredsOfTuneChangesKeepOneMusic) {
  // Two hundred alternating changes go well past the 64 musics the library holds at once.
  for (int i = 0; i < 200; ++i) {
    p.playTune(i % 2 ? tune : other);
    ASSERT_NE(p.channel, 0u) << "change " << i;
  }
}

// The buffer is filled with 5 first, so a zero level proves that spectrum cleared it rather than
// leaving it untouched.
TEST_F(Player, SpectrumFollowsTheMusicAndIsZeroWithoutIt) {
  float buffer[spectrumSize];
  std::fill(buffer, buffer + spectrumSize, 5.0f);
  p.spectrum(buffer);
  EXPECT_EQ(spectrumLevel(buffer), 0.0f) << "no channel: cleared, not left over";
  p.playTune(tune);
  render(20000);
  p.spectrum(buffer);
  EXPECT_GT(spectrumLevel(buffer), 0.01f);
  p.togglePause();
  p.spectrum(buffer);
  EXPECT_EQ(spectrumLevel(buffer), 0.0f);
}

TEST(PlayerLevel, MeanTimesFiftyInSinglePrecision) {
  struct Row {
    const char* what;
    float first, rest;
    float expected;
  };
  // With 1024 bins the mean times fifty gives 0.125 × 50 = 6.25 for flat input and 50 / 1024 for
  // one full bin. In the last row each 1 added to 2^24 rounds away, so the sum stays 2^24, and
  // 2^24 / 1024 × 50 = 819200.
  const Row rows[] = {
      {"silence", 0.0f, 0.0f, 0.0f},
      {"flat", 0.125f, 0.125f, 6.25f},
      {"one full bin", 1.0f, 0.0f, 50.0f / 1024.0f},
      // 2^24 first swallows every later 1 in a float sum; a double sum would not.
      {"float accumulation", 16777216.0f, 1.0f, 819200.0f},
  };
  float m[spectrumSize];
  for (const Row& r : rows) {
    m[0] = r.first;
    for (int i = 1; i < spectrumSize; ++i) m[i] = r.rest;
    EXPECT_EQ(spectrumLevel(m), r.expected) << r.what;
  }
}

// The global player is set here rather than in a fixture; freeSound resets it to null and frees
// BASS, so the later BASS_Free returns false.
TEST(PlayerSound, StartAndFreeOnTheDefaultOutput) {
  player = new CGPlayer;
  startSound(nullptr);
  EXPECT_EQ(player->playTune(CGString::view("music/missing.mod")), 0);
  EXPECT_EQ(player->channel, 0u);
  freeSound();
  EXPECT_EQ(player, nullptr);
  EXPECT_FALSE(BASS_Free()) << "already freed";
}

}  // namespace
