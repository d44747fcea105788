// The GStreamer player: files play to their end through a chosen output at
// the volume set, news arrives through the descriptor, and failures are
// reported as news or refusals, never as crashes.

#include "platform/sound/SoundPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "tests/platform/SoundFixture.h"

namespace gd {
namespace {

// Reads news as an event loop would, until `wanted` arrives or time is up.
SoundEvent WaitFor(SoundPlayer& player, SoundEvent wanted, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (!Readable(player.EventFd(), 100)) continue;
    for (SoundEvent e = player.NextEvent(); e != SoundEvent::kNone; e = player.NextEvent()) {
      if (e == wanted || e == SoundEvent::kError || e == SoundEvent::kEndOfStream) return e;
    }
  }
  return SoundEvent::kNone;
}

std::unique_ptr<SoundPlayer> MakePlayer(const std::string& sink) {
  std::string error;
  auto player = SoundPlayer::Create(sink, &error);
  EXPECT_NE(player, nullptr) << error;
  return player;
}

TEST(SoundPlayerTest, PlaysTheFileToItsEndAtTheVolumeSet) {
  struct Case {
    double volume;
    int peak;
  };
  for (const Case& c : {Case{1.0, kTonePeak}, Case{0.1, kTonePeak / 10}, Case{0.0, 0}}) {
    SCOPED_TRACE(c.volume);
    ScratchFolder folder;
    WriteBytes(folder / "tone.wav", Tone(1600, 440));
    auto player = MakePlayer(RawFileSink(folder / "out.raw"));
    ASSERT_NE(player, nullptr);
    player->SetVolume(c.volume);
    ASSERT_TRUE(player->Play(folder / "tone.wav"));
    ASSERT_EQ(WaitFor(*player, SoundEvent::kEndOfStream), SoundEvent::kEndOfStream);
    player->Stop();
    const std::vector<int16_t> samples = ReadSamples(folder / "out.raw");
    EXPECT_EQ(samples.size(), 1600u);
    EXPECT_NEAR(Peak(samples), c.peak, kTonePeak / 50 + 1);
  }
}

TEST(SoundPlayerTest, TheDescriptorIsQuietOnceTheNewsIsRead) {
  ScratchFolder folder;
  WriteBytes(folder / "tone.wav", Tone(400, 440));
  auto player = MakePlayer("fakesink sync=false");
  ASSERT_NE(player, nullptr);
  ASSERT_GE(player->EventFd(), 0);
  ASSERT_TRUE(player->Play(folder / "tone.wav"));
  ASSERT_EQ(WaitFor(*player, SoundEvent::kEndOfStream), SoundEvent::kEndOfStream);
  while (player->NextEvent() != SoundEvent::kNone) {
  }
  EXPECT_FALSE(Readable(player->EventFd(), 200));
  EXPECT_EQ(player->NextEvent(), SoundEvent::kNone);
}

TEST(SoundPlayerTest, PathsAreLocalFilesWhateverTheyLookLike) {
  ScratchFolder folder;
  // Characters that mean something in a URI, and a name that looks like one.
  const std::string odd = folder / "a #1 ?50%.wav";
  WriteBytes(odd, Tone(400, 440));
  auto player = MakePlayer("fakesink sync=false");
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Play(odd));
  EXPECT_EQ(WaitFor(*player, SoundEvent::kEndOfStream), SoundEvent::kEndOfStream);

  player->Play("http://127.0.0.1:9/track.wav");
  EXPECT_EQ(player->CurrentUri().rfind("file:///", 0), 0u) << player->CurrentUri();
}

TEST(SoundPlayerTest, FilesThatCannotPlayAreReportedAsErrors) {
  ScratchFolder folder;
  WriteBytes(folder / "noise.wav", std::vector<uint8_t>(2000, 0x5A));
  auto player = MakePlayer("fakesink sync=false");
  ASSERT_NE(player, nullptr);
  for (const std::string& path : {folder / "noise.wav", folder / "missing.wav"}) {
    SCOPED_TRACE(path);
    // Refused at once or reported while playing; either way no end of stream.
    if (player->Play(path)) {
      EXPECT_EQ(WaitFor(*player, SoundEvent::kError), SoundEvent::kError);
    }
  }
  EXPECT_FALSE(player->Play(""));
}

// Waits until `condition` holds, reading the player's news meanwhile.
bool WaitUntil(SoundPlayer& player, const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Readable(player.EventFd(), 20);
    while (player.NextEvent() != SoundEvent::kNone) {
    }
  }
  return true;
}

TEST(SoundPlayerTest, APausedTrackGoesOnWhereItStopped) {
  ScratchFolder folder;
  WriteBytes(folder / "tone.wav", Tone(16000, 440));  // two seconds, played at the pace of the clock
  const std::string out = folder / "out.raw";
  auto player = MakePlayer(RawFileSink(out) + " sync=true buffer-mode=unbuffered");
  ASSERT_NE(player, nullptr);
  player->SetVolume(1.0);
  ASSERT_TRUE(player->Play(folder / "tone.wav"));
  ASSERT_TRUE(WaitUntil(*player, [&] { return ReadBytes(out).size() > 0; }));
  player->SetPaused(true);
  EXPECT_TRUE(player->Paused());
  ASSERT_TRUE(WaitUntil(*player, [&] { return player->State() == SoundState::kPaused; }));
  const size_t written = ReadBytes(out).size();
  EXPECT_LT(written, 32000u);  // stopped before the end

  player->SetPaused(false);
  EXPECT_TRUE(WaitUntil(*player, [&] { return player->State() == SoundState::kPlaying; }));
  ASSERT_EQ(WaitFor(*player, SoundEvent::kEndOfStream), SoundEvent::kEndOfStream);
  player->Stop();
  // Every sample once: nothing played again from the start, nothing skipped.
  const std::vector<int16_t> samples = ReadSamples(out);
  EXPECT_EQ(samples.size(), 16000u);
  EXPECT_NEAR(Peak(samples), kTonePeak, kTonePeak / 50 + 1);
}

TEST(SoundPlayerTest, ATrackStartedWhilePausedWaitsAndAStoppedOneStaysStopped) {
  ScratchFolder folder;
  WriteBytes(folder / "tone.wav", Tone(1600, 440));
  const std::string out = folder / "out.raw";
  auto player = MakePlayer(RawFileSink(out));
  ASSERT_NE(player, nullptr);
  player->SetPaused(true);
  EXPECT_EQ(player->State(), SoundState::kStopped);  // nothing to hold yet
  ASSERT_TRUE(player->Play(folder / "tone.wav"));
  ASSERT_TRUE(WaitUntil(*player, [&] { return player->State() == SoundState::kPaused; }));
  player->SetPaused(false);
  ASSERT_EQ(WaitFor(*player, SoundEvent::kEndOfStream), SoundEvent::kEndOfStream);
  EXPECT_EQ(ReadSamples(out).size(), 1600u);

  player->Stop();
  player->SetPaused(true);
  player->SetPaused(false);
  EXPECT_EQ(player->State(), SoundState::kStopped);
}

TEST(SoundPlayerTest, AnOutputThatCannotBeMadeIsRefusedWithItsReason) {
  std::string error;
  EXPECT_EQ(SoundPlayer::Create("no_such_sound_output_element", &error), nullptr);
  EXPECT_NE(error.find("no_such_sound_output_element"), std::string::npos) << error;
}

}  // namespace
}  // namespace gd
