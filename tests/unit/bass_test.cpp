// The sound stand-in: loading, lengths and positions, transport, volume, the
// spectrum tap, bad input, and the real SDL output on the dummy and disk
// drivers. Most cases run without a device and pump the mixer by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libopenmpt/libopenmpt.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/bass.h"
#include "platform/sound_fft.h"
#include "platform/testing.h"
#include "test_mod.h"

namespace {

// Every bit set: the failure value the tests expect from position and length queries on bad
// handles, after failed loads, and for an unscanned length.
constexpr QWORD allOnes = ~QWORD(0);
// Looping, ramped and prescanned, the flags most loads here use; PRESCAN is what makes a length
// available, as the last check of LengthIsOnePassOfSubsongZero shows.
constexpr DWORD tuneFlags = BASS_MUSIC_LOOP | BASS_MUSIC_RAMP | BASS_MUSIC_PRESCAN;

// Pulls the given number of stereo frames through the mixer as the audio callback would, so the
// result holds two interleaved 16-bit samples per frame: 777 frames give 1554 samples.
std::vector<std::int16_t> render(int frames) {
  std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
  testingRenderAudio(out.data(), frames);
  return out;
}

// Largest absolute sample in the index range [from, to), clipped to the vector; indices count
// samples, not frames, so frame 1000 is index 2000. An empty range yields 0.
int peak(const std::vector<std::int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int p = 0;
  for (size_t i = from; i < s.size() && i < to; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
  return p;
}

// The same conversion the mixer makes, for output rendered by libopenmpt alone.
std::int16_t toSample(float x) {
  // Clamping first keeps the product inside int16: 1.5 becomes 1.0 and then 32767, and -1.0 maps
  // to -32767, never -32768.
  x = std::min(1.0f, std::max(-1.0f, x));
  return static_cast<std::int16_t>(std::lrintf(x * 32767.0f));
}

// Renders the module with libopenmpt alone, set up to match the mixer: one pass of subsong 0 that
// stops at the end, 2-tap interpolation, and default or no volume ramping. Frames the module does
// not produce stay 0.0, so the vector always holds frames*2 floats.
std::vector<float> renderDirect(const std::vector<std::uint8_t>& data, bool ramp, int frames) {
  std::ostringstream log;
  openmpt::module m(data, log);
  m.select_subsong(0);
  m.set_repeat_count(0);
  m.ctl_set_text("play.at_end", "stop");
  m.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  m.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, ramp ? -1 : 0);
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  size_t done = 0;
  while (done < static_cast<size_t>(frames)) {
    // In the mixer's 1024-frame steps: the decoder's float output depends on them.
    size_t step = std::min<size_t>(1024, static_cast<size_t>(frames) - done);
    size_t got = m.read_interleaved_stereo(44100, step, out.data() + 2 * done);
    // A zero count means the module has ended, so the loop stops instead of spinning.
    if (got == 0) break;
    done += got;
  }
  return out;
}

// A stand-in without an output device; the test drives the mixer.
struct Sound : ::testing::Test {
  // Temporary folder for the module files that load and some tests write.
  TestFolder folder;
  void SetUp() override { ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr)); }
  void TearDown() override { BASS_Free(); }

  // Writes the generated module into the folder and loads it from disk; returns 0 when the write
  // fails or the load is refused.
  HMUSIC load(const TestMod& t, DWORD flags = tuneFlags, const std::string& name = "tune.mod") {
    std::string path = folder.file(name);
    if (!writeTestFile(path, makeTestMod(t))) return 0;
    return BASS_MusicLoad(FALSE, path.c_str(), 0, 0, flags, 0);
  }
};

// Each pattern row lasts speed ticks of 882 frames, so one pattern at speed 1 is 64*882 = 56448
// frames, and lengths are in bytes at 4 per frame. A jump back to a pattern already played ends
// the pass, so {3,1,1} still counts all three patterns: 3*56448 = 169344.
TEST_F(Sound, LengthIsOnePassOfSubsongZero) {
  struct Row {
    TestMod mod;
    std::uint64_t frames;
  };
  const Row rows[] = {
      {{1, 1, -1}, 56448},
      {{2, 1, -1}, 112896},
      {{3, 2, -1}, 3 * 64 * 2 * 882},
      {{2, 1, 0}, 112896},  // jumping back to the start ends the first pass
      {{3, 1, 1}, 169344},  // a jump into the middle too
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mod.patterns << " patterns, speed " << r.mod.speed << ", jump "
                                    << r.mod.jumpTo);
    HMUSIC h = load(r.mod);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(h), r.frames * 4);
    EXPECT_EQ(BASS_ChannelGetPosition(h), 0u);
    BASS_MusicFree(h);
  }
  // Without PRESCAN the length is unknown: the query returns all ones and sets
  // BASS_ERROR_NOTAVAIL.
  HMUSIC unscanned = load({1, 1, -1}, BASS_MUSIC_LOOP);
  ASSERT_NE(unscanned, 0u);
  EXPECT_EQ(BASS_ChannelGetLength(unscanned), allOnes);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
}

TEST_F(Sound, WithoutLoopThePositionStopsAtTheLength) {
  TestMod t{2, 1, -1};
  // PRESCAN without LOOP, so the channel stops at the end of its single pass.
  HMUSIC h = load(t, BASS_MUSIC_PRESCAN);
  ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
  QWORD length = BASS_ChannelGetLength(h);
  // Odd-sized buffers, so the end falls inside one.
  std::uint64_t rendered = 0;
  // Stops within 1000 frames of the end: for 112896 frames in 777-frame steps that is 145 steps,
  // 112665 frames.
  while (rendered < testModFrames(t) - 1000) {
    render(777);
    rendered += 777;
  }
  // Before the end the position is exactly the bytes rendered, 4 per frame.
  EXPECT_EQ(BASS_ChannelGetPosition(h), rendered * 4);
  std::vector<std::int16_t> tail = render(5000);
  EXPECT_EQ(BASS_ChannelGetPosition(h), length);
  // The end falls within the first 1000 frames of the tail (231 frames in for this tune), so
  // everything from sample index 2000 on must be silent.
  EXPECT_EQ(peak(tail, 2 * 1000), 0) << "silence after the end";
  render(5000);
  // A second render past the end leaves the position clamped at the length.
  EXPECT_EQ(BASS_ChannelGetPosition(h), length);
  float fft[1024];
  // Once the channel has ended, the spectrum is all zeros.
  BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048);
  for (float v : fft) ASSERT_EQ(v, 0.0f);
}

TEST_F(Sound, WithLoopThePositionCountsOnPastTheEnd) {
  // Without a jump, and with a jump into the middle (a shorter second pass).
  for (int jump : {-1, 1}) {
    TestMod t{3, 1, jump};
    HMUSIC h = load(t);
    ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
    QWORD length = BASS_ChannelGetLength(h);
    // One full pass plus three more single-pattern spans and 300 frames, so rendering clearly
    // passes the end of the first pass for both jump settings.
    std::uint64_t frames = testModFrames(t) + 3 * 56448 + 300;
    std::vector<std::int16_t> out = render(static_cast<int>(frames));
    // With LOOP the position is not clamped: it equals every frame rendered, times 4.
    EXPECT_EQ(BASS_ChannelGetPosition(h), frames * 4);
    EXPECT_GE(BASS_ChannelGetPosition(h), length);
    // Sound 20000 frames after the first pass shows that playback wrapped instead of stopping.
    EXPECT_GT(peak(out, 2 * (testModFrames(t) + 20000)), 1000) << "keeps playing after the end, jump " << jump;
    // Playing with restart TRUE resets the position to 0.
    ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
    EXPECT_EQ(BASS_ChannelGetPosition(h), 0u);
    BASS_MusicFree(h);
  }
}

TEST_F(Sound, RestartPlaysFromTheBeginningAsAFreshLoad) {
  TestMod t{2, 1, -1};
  HMUSIC fresh = load(t, BASS_MUSIC_LOOP | BASS_MUSIC_PRESCAN);
  BASS_ChannelPlay(fresh, FALSE);
  std::vector<std::int16_t> first = render(20000);
  // While stopped, rendering does not advance the position.
  BASS_ChannelStop(fresh);
  render(3000);
  EXPECT_EQ(BASS_ChannelGetPosition(fresh), 20000u * 4) << "stop keeps the position";
  BASS_ChannelPlay(fresh, TRUE);
  EXPECT_EQ(BASS_ChannelGetPosition(fresh), 0u);
  std::vector<std::int16_t> again = render(20000);
  int worst = 0;
  // Sample by sample, the replay after restart must match the first 20000 frames within one step,
  // as a fresh load would.
  for (size_t i = 0; i < first.size(); ++i) worst = std::max(worst, std::abs(first[i] - again[i]));
  EXPECT_LE(worst, 1);
}

TEST_F(Sound, PauseAndStopHoldThePositionAndPlayResumes) {
  HMUSIC h = load({2, 1, -1});
  BASS_ChannelPlay(h, FALSE);
  render(10000);
  ASSERT_TRUE(BASS_ChannelPause(h));
  // A second pause on a channel already paused fails.
  EXPECT_FALSE(BASS_ChannelPause(h)) << "pausing twice";
  std::vector<std::int16_t> quiet = render(4000);
  // A paused channel contributes silence and keeps its position at 10000 frames.
  EXPECT_EQ(peak(quiet), 0);
  EXPECT_EQ(BASS_ChannelGetPosition(h), 10000u * 4);
  BASS_ChannelPlay(h, FALSE);
  render(1000);
  // Resuming with FALSE continues from 10000 frames: 1000 more give 11000*4 bytes.
  EXPECT_EQ(BASS_ChannelGetPosition(h), 11000u * 4);
  BASS_ChannelStop(h);
  render(1000);
  // Stop behaves like pause here: the position holds and a later play resumes from it.
  EXPECT_EQ(BASS_ChannelGetPosition(h), 11000u * 4);
  BASS_ChannelPlay(h, FALSE);
  render(1000);
  EXPECT_EQ(BASS_ChannelGetPosition(h), 12000u * 4);
}

TEST_F(Sound, OutputIsTheDecoderOutputInSixteenBits) {
  TestMod t{1, 2, -1};
  std::vector<std::uint8_t> data = makeTestMod(t);
  // Loading from memory: TRUE makes the second argument a data pointer and the fourth its byte
  // count.
  HMUSIC h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), BASS_MUSIC_RAMP, 0);
  ASSERT_NE(h, 0u);
  BASS_ChannelPlay(h, FALSE);
  int frames = static_cast<int>(testModFrames(t));
  std::vector<std::int16_t> out = render(frames);
  std::vector<float> direct = renderDirect(data, true, frames);
  ASSERT_GT(peak(out), 1000);
  // Each sample must equal libopenmpt's float output through toSample, with ramping on in both to
  // match BASS_MUSIC_RAMP.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], toSample(direct[i])) << "sample " << i;
}

TEST_F(Sound, VolumeIsLinearAndRampedOverOneBuffer) {
  TestMod t{1, 1, -1};
  std::vector<std::uint8_t> data = makeTestMod(t);
  // Flags 0 means no ramping, so the comparison below uses renderDirect with ramping off.
  HMUSIC h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), 0, 0);
  DWORD v = 12345;
  // v is preset to a sentinel so the check proves the call wrote the default volume, 100.
  ASSERT_TRUE(BASS_ChannelGetAttributes(h, nullptr, &v, nullptr));
  EXPECT_EQ(v, 100u);
  BASS_ChannelPlay(h, FALSE);
  render(4096);
  // The drop from 100 to 0 is spread over the next 1024-frame buffer: frame i gets gain
  // 1-(i+1)/1024, so frame 0 keeps 1023/1024 and frame 1023 reaches 0.
  ASSERT_TRUE(BASS_ChannelSetAttributes(h, -1, 0, -101));
  std::vector<std::int16_t> ramp = render(1024);
  std::vector<std::int16_t> after = render(1024);
  // The same stream decoded directly, so frames 4096 to 5119 of it are the unscaled samples under
  // the ramp.
  std::vector<float> direct = renderDirect(data, false, 4096 + 1024);
  for (int i = 0; i < 1024; ++i) {
    float g = 1.0f - static_cast<float>(i + 1) / 1024.0f;
    for (int c = 0; c < 2; ++c)
      ASSERT_NEAR(ramp[2 * i + c], direct[2 * (4096 + i) + c] * g * 32767.0f, 1.5) << "frame " << i;
  }
  // After the ramp, volume 0 is pure silence, yet the position still advances by all 2048 frames.
  EXPECT_EQ(peak(after), 0);
  EXPECT_EQ(BASS_ChannelGetPosition(h), (4096u + 2048u) * 4) << "a silent channel still advances";

  ASSERT_TRUE(BASS_ChannelSetAttributes(h, -1, 50, -101));
  ASSERT_TRUE(BASS_ChannelGetAttributes(h, nullptr, &v, nullptr));
  EXPECT_EQ(v, 50u);
  // Volumes outside 0..100 are refused and leave the stored 50 untouched.
  for (int bad : {-2, 101, 1000}) {
    EXPECT_FALSE(BASS_ChannelSetAttributes(h, -1, bad, -101)) << bad;
    ASSERT_TRUE(BASS_ChannelGetAttributes(h, nullptr, &v, nullptr));
    EXPECT_EQ(v, 50u);
  }
}

TEST(SoundFft, ScaleOfASineOnABinCentre) {
  // soundFftStart comes before any soundFftMagnitudes call and soundFftStop after the last.
  ASSERT_TRUE(soundFftStart());
  struct Row {
    const char* what;
    float left, right;
    float expected;
  };
  const Row rows[] = {
      {"both channels full scale", 1.0f, 1.0f, 1.0f},
      {"left only", 1.0f, 0.0f, 0.5f},
      {"both at half", 0.5f, 0.5f, 0.5f},
      {"opposite phase", 1.0f, -1.0f, 0.0f},
  };
  // Bin 64 puts exactly 64 sine periods in the window, so the energy sits on a bin centre.
  const int bin = 64;
  std::vector<float> mono(soundFftSize);
  float out[1024];
  for (const Row& r : rows) {
    for (int n = 0; n < soundFftSize; ++n) {
      float s = static_cast<float>(std::sin(2.0 * M_PI * bin * n / soundFftSize));
      // The input is left plus right, so two full-scale channels give a summed peak of 2 and a
      // magnitude of 1.0; by the rows, the magnitude is half the summed amplitude, and opposite
      // phases cancel to 0.
      mono[static_cast<size_t>(n)] = s * r.left + s * r.right;
    }
    soundFftMagnitudes(mono.data(), out);
    EXPECT_NEAR(out[bin], r.expected, 1e-4) << r.what;
    // The Hann window spreads a centred sine to its neighbour at half height, while bin+5 stays at
    // 0.
    EXPECT_NEAR(out[bin + 1], r.expected / 2, 1e-4) << r.what << ": the Hann window's neighbour";
    EXPECT_NEAR(out[bin + 5], 0.0f, 1e-4) << r.what;
  }
  std::fill(mono.begin(), mono.end(), 0.0f);
  soundFftMagnitudes(mono.data(), out);
  // All-zero input must give exactly zero, not merely near it.
  for (float v : out) ASSERT_EQ(v, 0.0f);
  soundFftStop();
}

TEST_F(Sound, SpectrumIsTheLastFramesBeforeTheVolume) {
  TestMod t{1, 1, -1};
  std::vector<std::uint8_t> data = makeTestMod(t);
  float quiet[1024], loud[1024], expected[1024];
  std::vector<float> direct = renderDirect(data, true, 30000);
  std::vector<float> mono(soundFftSize);
  // The expected spectrum comes from the last soundFftSize of 30000 decoded frames, left plus
  // right: the window the channel should hold after rendering 30000 frames.
  for (int i = 0; i < soundFftSize; ++i) {
    size_t f = static_cast<size_t>(30000 - soundFftSize + i);
    mono[static_cast<size_t>(i)] = direct[2 * f] + direct[2 * f + 1];
  }
  soundFftMagnitudes(mono.data(), expected);

  for (int volume : {0, 100}) {
    HMUSIC h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), BASS_MUSIC_RAMP, 0);
    // Volume 0 and then 100: the tap sits before the volume, so both runs must yield identical
    // spectra.
    BASS_ChannelSetAttributes(h, -1, volume, -101);
    BASS_ChannelPlay(h, FALSE);
    render(30000);
    // The return is 8192, which matches 2048 frames at the 4 bytes per frame used for positions
    // here.
    EXPECT_EQ(BASS_ChannelGetData(h, volume ? loud : quiet, BASS_DATA_FFT2048), 8192u);
    BASS_MusicFree(h);
  }
  float sum = 0;
  for (int k = 0; k < 1024; ++k) {
    EXPECT_EQ(quiet[k], loud[k]) << "bin " << k;
    EXPECT_NEAR(loud[k], expected[k], 1e-5) << "bin " << k;
    sum += loud[k];
  }
  // A nonzero total guards against both spectra being zero and passing trivially.
  EXPECT_GT(sum, 0.1f);
}

TEST_F(Sound, SpectrumOfAHaltedChannelIsZero) {
  HMUSIC h = load({1, 1, -1});
  float fft[1024];
  auto expectZeros = [&](const char* what) {
    // Prefilling with 7.0 proves that the call overwrote every bin with zero.
    std::fill(fft, fft + 1024, 7.0f);
    BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048);
    for (float v : fft) ASSERT_EQ(v, 0.0f) << what;
  };
  expectZeros("never played");
  BASS_ChannelPlay(h, FALSE);
  // Played but with nothing rendered yet, the spectrum is still zero.
  expectZeros("nothing rendered yet");
  render(5000);
  BASS_ChannelPause(h);
  expectZeros("paused");
  BASS_ChannelStop(h);
  expectZeros("stopped");
  // A buffer length other than the FFT is refused and not written.
  EXPECT_EQ(BASS_ChannelGetData(h, fft, 1024), ~DWORD(0));
  EXPECT_EQ(fft[0], 0.0f);
}

TEST_F(Sound, UnknownHandlesFailEverywhere) {
  HMUSIC freed = load({1, 1, -1});
  ASSERT_TRUE(BASS_MusicFree(freed));
  EXPECT_FALSE(BASS_MusicFree(freed));
  HMUSIC live = load({1, 1, -1});
  // Handle 0, a freed handle, an arbitrary number and the neighbour of a live handle must each
  // fail every call with BASS_ERROR_HANDLE.
  for (DWORD h : {DWORD(0), freed, DWORD(12345), live + 1}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(BASS_ChannelGetPosition(h), allOnes);
    EXPECT_EQ(BASS_ChannelGetLength(h), allOnes);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(BASS_ChannelPlay(h, FALSE));
    EXPECT_FALSE(BASS_ChannelPause(h));
    EXPECT_FALSE(BASS_ChannelStop(h));
    EXPECT_FALSE(BASS_ChannelSetAttributes(h, -1, 50, -101));
    DWORD v = ~DWORD(0);
    EXPECT_FALSE(BASS_ChannelGetAttributes(h, nullptr, &v, nullptr));
    // A failed GetAttributes leaves its output untouched, while a failed GetData zero-fills the
    // buffer, as the loop below checks.
    EXPECT_EQ(v, ~DWORD(0));
    float fft[1024];
    std::fill(fft, fft + 1024, 3.0f);
    EXPECT_EQ(BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048), ~DWORD(0));
    for (float x : fft) ASSERT_EQ(x, 0.0f);
  }
  // The live handle is unaffected by the failed calls on the others.
  EXPECT_NE(BASS_ChannelGetLength(live), allOnes);
}

TEST_F(Sound, BadFilesLoadNothing) {
  std::string missing = folder.file("missing.mod");
  std::string empty = folder.file("empty.mod");
  std::string dir = folder.file("folder.mod");
  std::string fifo = folder.file("fifo.mod");
  std::string zero = folder.file("zero.mod");
  std::string noise = folder.file("noise.mod");
  std::string huge = folder.file("huge.mod");
  ASSERT_TRUE(writeTestFile(empty, {}));
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // A link to /dev/zero is expected to fail to open, like the directory and the FIFO, while the
  // empty, random and 100 MiB files open but fail as formats.
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(100000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  ASSERT_TRUE(writeTestFile(noise, bytes));
  {
    // 100 MiB of zeros without writing them: a sparse file.
    int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate extends the file to 100 MiB without writing any data.
    ASSERT_EQ(ftruncate(fd, 100 * 1024 * 1024), 0);
    close(fd);
  }
  const struct {
    const std::string& path;
    int error;
  } rows[] = {
      {missing, BASS_ERROR_FILEOPEN}, {empty, BASS_ERROR_FILEFORM}, {dir, BASS_ERROR_FILEOPEN},
      {fifo, BASS_ERROR_FILEOPEN},    {zero, BASS_ERROR_FILEOPEN},  {noise, BASS_ERROR_FILEFORM},
      {huge, BASS_ERROR_FILEFORM},
  };
  for (const auto& r : rows) {
    HMUSIC h = BASS_MusicLoad(FALSE, r.path.c_str(), 0, 0, tuneFlags, 0);
    EXPECT_EQ(h, 0u) << r.path;
    EXPECT_EQ(BASS_ErrorGetCode(), r.error) << r.path;
    // The 0 handle of a failed load answers with all ones, like any unknown handle.
    EXPECT_EQ(BASS_ChannelGetPosition(h), allOnes);
    EXPECT_EQ(BASS_ChannelGetLength(h), allOnes);
  }
  // A null path and a zero-length memory block both load nothing.
  EXPECT_EQ(BASS_MusicLoad(FALSE, nullptr, 0, 0, tuneFlags, 0), 0u);
  EXPECT_EQ(BASS_MusicLoad(TRUE, bytes.data(), 0, 0, tuneFlags, 0), 0u);
}

TEST_F(Sound, TruncatedModulesLoadAndPlay) {
  std::vector<std::uint8_t> whole = makeTestMod({2, 1, -1});
  // Cuts at 1084 bytes, 700 bytes past that, and 10 bytes short of the whole; a cut that loads
  // must play 200000 frames with the position advancing by all of them.
  for (size_t cut : {size_t(1084), size_t(1084 + 700), whole.size() - 10}) {
    std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
    HMUSIC h = BASS_MusicLoad(TRUE, part.data(), 0, static_cast<DWORD>(part.size()), tuneFlags, 0);
    if (h == 0) continue;  // refusing is fine too; crashing is not
    BASS_ChannelPlay(h, FALSE);
    render(200000);
    EXPECT_EQ(BASS_ChannelGetPosition(h), 200000u * 4) << cut;
    BASS_MusicFree(h);
  }
}

TEST_F(Sound, FileOffsetAndLengthPickAPart) {
  std::vector<std::uint8_t> mod = makeTestMod({1, 1, -1});
  // 100 bytes of 0xAA before the module and 50 after; offset 100 and the module's size select
  // exactly the module, so its length matches the unpadded one-pattern tune.
  std::vector<std::uint8_t> padded(100 + mod.size() + 50, 0xAA);
  std::copy(mod.begin(), mod.end(), padded.begin() + 100);
  std::string path = folder.file("padded.bin");
  ASSERT_TRUE(writeTestFile(path, padded));
  HMUSIC h = BASS_MusicLoad(FALSE, path.c_str(), 100, static_cast<DWORD>(mod.size()), tuneFlags, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(BASS_ChannelGetLength(h), 56448u * 4);
}

TEST(SoundLifecycle, InitOnceFreeReleasesEverything) {
  // Before BASS_Init, loading fails with BASS_ERROR_INIT and BASS_Free returns FALSE.
  EXPECT_EQ(BASS_MusicLoad(TRUE, "x", 0, 1, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  EXPECT_FALSE(BASS_Free());
  // Device 2 is refused, device 0 succeeds once, and a second Init fails with BASS_ERROR_ALREADY.
  EXPECT_FALSE(BASS_Init(2, 44100, 0, nullptr, nullptr));
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
  std::vector<std::uint8_t> data = makeTestMod({1, 1, -1});
  std::vector<HMUSIC> handles;
  // More musics than the table holds: the extra loads fail cleanly.
  for (int i = 0; i < 70; ++i)
    handles.push_back(BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), tuneFlags, 0));
  // The table holds 64 musics: loads 0 to 63 succeed and load 64 fails with BASS_ERROR_MEM.
  EXPECT_NE(handles[63], 0u);
  EXPECT_EQ(handles[64], 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_MEM);
  std::sort(handles.begin(), handles.begin() + 64);
  // Sorted, the 64 handles contain no duplicates.
  EXPECT_EQ(std::unique(handles.begin(), handles.begin() + 64), handles.begin() + 64);
  BASS_ChannelPlay(handles[0], FALSE);
  ASSERT_TRUE(BASS_Free());
  // BASS_Free releases every music, so even the playing one becomes an unknown handle.
  EXPECT_EQ(BASS_ChannelGetPosition(handles[0]), allOnes);
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  HMUSIC again = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), tuneFlags, 0);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(std::count(handles.begin(), handles.end(), again), 0) << "a handle is never reused";
  BASS_Free();
}

// Runs while another thread renders as the audio callback does; the
// ThreadSanitizer stage runs this test to guard the locking.
TEST(SoundThreads, ProgramCallsWhileTheCallbackRenders) {
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  std::vector<std::uint8_t> data = makeTestMod({2, 1, 0});
  // Tells the render thread to stop; atomic because both threads touch it.
  std::atomic<bool> done{false};
  std::thread callback([&] {
    // 2048 samples: room for 1024 stereo frames per call.
    std::vector<std::int16_t> out(2048);
    while (!done.load()) testingRenderAudio(out.data(), 1024);
  });
  std::mt19937 random(3);
  HMUSIC h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), tuneFlags, 0);
  BASS_ChannelPlay(h, FALSE);
  float fft[1024];
  QWORD sum = 0;
  for (int i = 0; i < 3000; ++i) {
    // Cases 0 to 6 make calls and 7 and 8 yield; seed 3 makes the sequence the same on every run.
    switch (random() % 9) {
      case 0: BASS_ChannelPlay(h, random() % 2 ? TRUE : FALSE); break;
      case 1: BASS_ChannelPause(h); break;
      case 2: BASS_ChannelStop(h); break;
      case 3: BASS_ChannelSetAttributes(h, -1, static_cast<int>(random() % 101), -101); break;
      case 4: BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048); break;
      case 5: sum += BASS_ChannelGetPosition(h) + BASS_ChannelGetLength(h); break;
      case 6:
        // About one pick of case 6 in twenty frees the music and loads a new one while the other
        // thread may be rendering it.
        if (random() % 20 == 0) {
          BASS_ChannelStop(h);
          BASS_MusicFree(h);
          h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), tuneFlags, 0);
          BASS_ChannelPlay(h, FALSE);
        }
        break;
      default: std::this_thread::yield(); break;
    }
  }
  done = true;
  callback.join();
  // The sum keeps the position and length results in use; with PRESCAN the length makes it nonzero
  // once case 5 has run.
  EXPECT_NE(sum, 0u);
  EXPECT_TRUE(BASS_Free());
}

// Sets an environment variable for its lifetime, replacing any value already set, and removes it
// on destruction.
struct EnvVar {
  std::string name;
  EnvVar(const char* n, const std::string& value) : name(n) { setenv(n, value.c_str(), 1); }
  ~EnvVar() { unsetenv(name.c_str()); }
};

// The real output on whatever device there is, else the dummy driver: the
// tune plays in about real time. Bounds are loose on purpose.
TEST(SoundDevice, PlaysInRealTimeWithOrWithoutADevice) {
  // Device 1 asks for real output.
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  std::vector<std::uint8_t> data = makeTestMod({2, 1, 0});
  HMUSIC h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), tuneFlags, 0);
  ASSERT_NE(h, 0u);
  // Volume 0 keeps the test silent; the spectrum still follows the music because the tap sits
  // before the volume.
  BASS_ChannelSetAttributes(h, -1, 0, -101);
  BASS_ChannelPlay(h, FALSE);
  auto start = std::chrono::steady_clock::now();
  float fft[1024];
  float best = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048);
    float sum = 0;
    for (float v : fft) sum += v;
    best = std::max(best, sum);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 176400 bytes per second: 44100 frames of 4 bytes each.
  double played = static_cast<double>(BASS_ChannelGetPosition(h)) / 176400.0;
  EXPECT_GT(played, 0.2);
  // The position may not run more than half a second ahead of wall time.
  EXPECT_LT(played, seconds + 0.5);
  EXPECT_GT(best, 0.0f) << "the spectrum follows the music at volume 0";
  EXPECT_TRUE(BASS_Free());
}

// SDL's disk driver writes what the device was handed: it must be the
// decoder's output from the frame the channel started at.
TEST(SoundDevice, DiskDriverWritesTheDecodedTune) {
  TestFolder folder;
  std::string raw = folder.file("out.raw");
  // These three variables send SDL's output to the raw file without delay; they must be set before
  // BASS_Init opens the device.
  EnvVar driver("SDL_AUDIODRIVER", "disk");
  EnvVar file("SDL_DISKAUDIOFILE", raw);
  EnvVar delay("SDL_DISKAUDIODELAY", "0");
  TestMod t{2, 1, -1};
  std::vector<std::uint8_t> data = makeTestMod(t);
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  // No LOOP, so the position stops at the length, which the wait below relies on.
  HMUSIC h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), BASS_MUSIC_RAMP | BASS_MUSIC_PRESCAN, 0);
  ASSERT_NE(h, 0u);
  QWORD length = BASS_ChannelGetLength(h);
  BASS_ChannelPlay(h, FALSE);
  auto start = std::chrono::steady_clock::now();
  // Waits for the whole pass, for up to 30 seconds.
  while (BASS_ChannelGetPosition(h) < length &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(BASS_ChannelGetPosition(h), length);
  // The device frame at which the channel began; it must be known, so not negative.
  std::int64_t first = testingChannelStartFrame(h);
  ASSERT_GE(first, 0);
  // The device is closed before the file is read.
  ASSERT_TRUE(BASS_Free());

  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t frames = static_cast<size_t>(testModFrames(t));
  std::vector<float> direct = renderDirect(data, true, static_cast<int>(frames));
  // SDL writes silence without asking the callback while the device is still
  // paused, so the tune may begin later in the file than the frames we handed
  // out say (more so on a loaded machine): align on the first sound instead.
  const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
  size_t fileSamples = bytes.size() / 2;
  size_t fileFirst = 0;
  while (fileFirst < fileSamples && samples[fileFirst] == 0) ++fileFirst;
  size_t directFirst = 0;
  while (directFirst < 2 * frames && toSample(direct[directFirst]) == 0) ++directFirst;
  ASSERT_LT(directFirst, 2 * frames) << "the test tune is silent";
  ASSERT_GE(fileFirst, directFirst);
  // For example, if the file's first nonzero sample is at index 1000 and the tune's at 6, the tune
  // starts at 994; masking the low bit rounds an odd difference down to a frame boundary.
  size_t startSample = (fileFirst - directFirst) & ~size_t{1};
  // Silence written before the channel started can only push the tune later, so it cannot begin
  // before the frame the channel started at.
  ASSERT_GE(startSample, 2 * static_cast<size_t>(first));
  // The file must hold the whole pass after that start.
  ASSERT_GE(fileSamples, startSample + 2 * frames);
  const std::int16_t* written = samples + startSample;
  for (size_t i = 0; i < 2 * frames; ++i) ASSERT_EQ(written[i], toSample(direct[i])) << "sample " << i;
}

}  // namespace
