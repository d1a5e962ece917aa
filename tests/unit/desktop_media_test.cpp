// The desktop media service's queue and change announcements, and its start without a session bus.
#include "platform/desktop_media.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/desktop_media_internal.h"
#include "platform/testing.h"

namespace {

// Each test opens the service with the null desktop switched on and an empty identity, requiring
// open to return 0, and closes it again before switching the null desktop off.
struct DesktopMedia : ::testing::Test {
  void SetUp() override {
    testingUseNullDesktop(true);
    ASSERT_EQ(desktopMediaOpen(CGDesktopIdentity{}), 0);
  }
  void TearDown() override {
    desktopMediaClose();
    testingUseNullDesktop(false);
  }
  // Builds a state that has a tune, with a fixed artist, file and length; status, repeat and
  // volume are left as CGNowPlaying's own construction sets them, so each test changes one part
  // from a known base.
  static CGNowPlaying tune(std::int32_t id, const char* title) {
    CGNowPlaying now;
    now.hasTune = true;
    now.tuneId = id;
    now.title = title;
    now.artist = "someone";
    now.file = "music/x.mod";
    now.lengthMicroseconds = 1000;
    return now;
  }
};

// Guards against a flood of requests growing without bound.
TEST_F(DesktopMedia, TheQueueHoldsSixteenAndHandsThemOutInOrder) {
  // Fills the ring exactly to desktopCommandLimit with setRepeat commands whose values are their
  // indices, so the order they come back in can be checked by value alone.
  for (std::int32_t i = 0; i < desktopCommandLimit; ++i)
    EXPECT_TRUE(testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::setRepeat, double(i)}));
  // One command past the limit is refused, not queued, so no next appears among the commands taken
  // below.
  EXPECT_FALSE(testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::next, 0.0}));
  CGDesktopCommand c;
  for (std::int32_t i = 0; i < desktopCommandLimit; ++i) {
    ASSERT_TRUE(desktopMediaTakeCommand(&c));
    EXPECT_EQ(c.value, double(i));
  }
  // With every command taken, the queue reports empty.
  EXPECT_FALSE(desktopMediaTakeCommand(&c));
  // Room again once taken, with the ring's start moved on.
  EXPECT_TRUE(testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::stop, 0.0}));
  ASSERT_TRUE(desktopMediaTakeCommand(&c));
  EXPECT_EQ(c.verb, CGDesktopVerb::stop);
}

TEST_F(DesktopMedia, AVolumeWaitingIsReplacedByTheNewerOne) {
  // The 101 setVolume commands do not fill the ring: each replaces the volume waiting at the end,
  // so only 1.0 is taken, in its place after next. A volume arriving after pause is not merged
  // with the earlier one and queues as its own entry, 0.25.
  testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::next, 0.0});
  for (int i = 0; i <= 100; ++i) EXPECT_TRUE(testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::setVolume, i / 100.0}));
  testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::pause, 0.0});
  testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::setVolume, 0.25});
  struct Want {
    CGDesktopVerb verb;
    double value;
  } wants[] = {{CGDesktopVerb::next, 0.0},
               {CGDesktopVerb::setVolume, 1.0},
               {CGDesktopVerb::pause, 0.0},
               {CGDesktopVerb::setVolume, 0.25}};
  CGDesktopCommand c;
  for (const Want& w : wants) {
    ASSERT_TRUE(desktopMediaTakeCommand(&c));
    EXPECT_EQ(c.verb, w.verb);
    EXPECT_EQ(c.value, w.value);
  }
  EXPECT_FALSE(desktopMediaTakeCommand(&c));
}

// The first publish only sets the state later ones are compared with, so it announces nothing.
TEST_F(DesktopMedia, EachChangedPartIsAnnouncedAndTheFirstStateIsNot) {
  CGNowPlaying base = tune(3, "one");
  desktopMediaPublish(base);
  EXPECT_EQ(testingDesktopTakeAnnounced(), 0u);
  struct Case {
    const char* what;
    void (*change)(CGNowPlaying&);
    std::uint32_t announced;
  } cases[] = {
      {"nothing", [](CGNowPlaying&) {}, 0},
      {"status", [](CGNowPlaying& n) { n.status = CGPlayStatus::paused; }, desktopChangedStatus},
      {"repeat", [](CGNowPlaying& n) { n.repeatTune = true; }, desktopChangedRepeat},
      {"volume", [](CGNowPlaying& n) { n.volume = 0.5; }, desktopChangedVolume},
      {"volume past the top", [](CGNowPlaying& n) { n.volume = 7.0; }, desktopChangedVolume},
      {"tune", [](CGNowPlaying& n) { n.tuneId = 4; }, desktopChangedTune},
      {"title", [](CGNowPlaying& n) { n.title = "two"; }, desktopChangedTune},
      {"artist", [](CGNowPlaying& n) { n.artist = "another"; }, desktopChangedTune},
      {"file", [](CGNowPlaying& n) { n.file = "music/y.mod"; }, desktopChangedTune},
      {"length", [](CGNowPlaying& n) { n.lengthMicroseconds = -1; }, desktopChangedTune},
      {"no tune", [](CGNowPlaying& n) { n.hasTune = false; }, desktopChangedTune},
      {"all", [](CGNowPlaying& n) { n = CGNowPlaying{}; n.volume = 1.0; n.status = CGPlayStatus::playing; n.repeatTune = true; },
       desktopChangedTune | desktopChangedStatus | desktopChangedRepeat | desktopChangedVolume},
  };
  // Each case changes one part of base and expects exactly its flags; publishing base again and
  // draining the announcement resets the compared state, so one case's change does not leak into
  // the next.
  for (const Case& c : cases) {
    CGNowPlaying now = base;
    c.change(now);
    desktopMediaPublish(now);
    EXPECT_EQ(testingDesktopTakeAnnounced(), c.announced) << c.what;
    desktopMediaPublish(base);
    testingDesktopTakeAnnounced();
  }
}

// The published state holds its own copy of the title text, so changing the caller's string
// afterwards leaves "first" in place.
TEST_F(DesktopMedia, ThePublishedStateIsACopy) {
  std::string title = "first";
  desktopMediaPublish(tune(1, title.c_str()));
  title = "changed";
  CGNowPlaying now;
  ASSERT_TRUE(testingDesktopPublished(&now));
  EXPECT_STREQ(now.title, "first");
  EXPECT_EQ(now.tuneId, 1);
  // A null title is published as an empty string, and a volume below zero as 0.0.
  CGNowPlaying odd = tune(1, nullptr);
  odd.volume = -3.0;
  desktopMediaPublish(odd);
  ASSERT_TRUE(testingDesktopPublished(&now));
  EXPECT_STREQ(now.title, "");
  EXPECT_EQ(now.volume, 0.0);
}

// Guards against a name that is not UTF-8 losing its letters on the bus: each
// byte that breaks the encoding becomes U+FFFD and the rest stays as it is.
TEST(DesktopText, NamesBecomeValidUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"Caf\xC3\xA9 Ol\xC3\xA9 \xD0\x94\xD0\xBE\xD0\xBC", "Caf\xC3\xA9 Ol\xC3\xA9 \xD0\x94\xD0\xBE\xD0\xBC"},
      {"Caf\xE9", "Caf" + fffd},                           // Latin-1
      {"\xE3\x81", fffd + fffd},                          // cut short
      {"a\xC0\xAF" "b", "a" + fffd + fffd + "b"},         // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},              // a surrogate
      {"\xF0\x9F\x8E\xB5 tune", "\xF0\x9F\x8E\xB5 tune"},  // four bytes
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
  };
  // validUtf8 must match the expected bytes exactly; a failure prints the input.
  for (const Case& c : cases) EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
}

// Closing drops the command still waiting, refuses new ones and keeps no published state; poll is
// called only to show it runs on a closed service.
TEST_F(DesktopMedia, AClosedServiceTakesNothing) {
  testingDesktopReceive(CGDesktopCommand{CGDesktopVerb::next, 0.0});
  desktopMediaClose();
  CGDesktopCommand c;
  EXPECT_FALSE(desktopMediaTakeCommand(&c));
  EXPECT_FALSE(testingDesktopReceive(c));
  desktopMediaPublish(tune(1, "x"));
  CGNowPlaying now;
  EXPECT_FALSE(testingDesktopPublished(&now));
  desktopMediaPoll();
}

TEST(DesktopMediaSession, WithoutASessionBusOneLineAndNothingElse) {
  // The address is copied into kept before setenv, because setenv may invalidate the pointer
  // getenv returned.
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string kept = saved ? saved : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  // Stderr is captured across open, poll, publish, take and close, so all of them together may
  // print only the one line.
  testing::internal::CaptureStderr();
  // The line is the caller's: it begins with the name the program gives.
  CGDesktopIdentity identity;
  identity.program = "someplayer";
  EXPECT_EQ(desktopMediaOpen(identity), -1);
  desktopMediaPoll();
  desktopMediaPublish(CGNowPlaying{});
  CGDesktopCommand c;
  EXPECT_FALSE(desktopMediaTakeCommand(&c));
  desktopMediaClose();
  std::string said = testing::internal::GetCapturedStderr();
  if (saved)
    setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // The line must start the output, and its only newline must be the last character, so nothing
  // else was written.
  EXPECT_EQ(said.find("someplayer: no session bus"), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

}  // namespace
