// WAV files as the sound player reads them, the player's soft failures, and its loop on
// the configured sound device.
#include "platform/SoundPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/Await.h"
#include "tests/support/FifoSoundCard.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::platform {
namespace {

// Low byte first, as RIFF files store numbers: 8000 (0x1F40) becomes 40 1F 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Appends the four letters of the id, the length of the body and the body. An odd body gets a
// padding byte that the length leaves out: three bytes are stored as length 3 plus four bytes, so
// the next chunk starts at an even offset. The id needs at least four characters.
void Chunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
  b.insert(b.end(), id, id + 4);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1u) b.push_back(0);
}
// Builds the 16-byte format body. Bytes per second and bytes per frame are worked out from the
// other values: 44100 Hz, two channels and 8 bits give 88200 and 2.
std::vector<uint8_t> Format(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  Put16(f, encoding);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * bits / 8);
  Put16(f, static_cast<uint16_t>(channels * bits / 8));
  Put16(f, bits);
  return f;
}
// Chunks are written in the order given, so a case can put the samples before the format. The
// outer length counts "WAVE" and the chunks, but not the eight bytes of "RIFF" and the length
// itself.
std::vector<uint8_t> Wav(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
  std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
  for (const auto& [id, data] : chunks) Chunk(body, id, data);
  std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(SoundPlayerTest, WavFilesAreReadOrRefusedWithAReason) {
  const std::vector<uint8_t> samples(10, 0x40);
  std::vector<uint8_t> truncated = Wav({{"fmt ", Format(1, 1, 8000, 16)}, {"data", samples}});
  // The data chunk still announces ten bytes, but only seven are left in the file.
  truncated.resize(truncated.size() - 3);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool ok;
    // Sample bytes kept after parsing, not a number of frames. Two 16-bit channels make a frame of
    // four bytes, so ten bytes hold two whole frames and 8 are kept.
    size_t frameBytes;
  } cases[] = {
      {"16-bit mono", Wav({{"fmt ", Format(1, 1, 8000, 16)}, {"data", samples}}), true, 10},
      {"8-bit stereo after an odd extra chunk", Wav({{"LIST", {1, 2, 3}}, {"fmt ", Format(1, 2, 44100, 8)}, {"data", samples}}),
       true, 10},
      {"a half frame at the end is cut", Wav({{"fmt ", Format(1, 2, 8000, 16)}, {"data", samples}}), true, 8},
      {"samples run past the end", truncated, false, 0},
      {"not PCM", Wav({{"fmt ", Format(3, 1, 8000, 16)}, {"data", samples}}), false, 0},
      {"three channels", Wav({{"fmt ", Format(1, 3, 8000, 16)}, {"data", samples}}), false, 0},
      {"samples before the format", Wav({{"data", samples}, {"fmt ", Format(1, 1, 8000, 16)}}), false, 0},
      {"no samples", Wav({{"fmt ", Format(1, 1, 8000, 16)}}), false, 0},
      {"a short format chunk", Wav({{"fmt ", {1, 0}}, {"data", samples}}), false, 0},
      {"not RIFF", std::vector<uint8_t>(40, 'x'), false, 0},
      {"empty", {}, false, 0},
  };
  for (const Case& c : cases) {
    WavSound sound;
    std::string reason;
    const bool ok = ParseWavSound(c.file.data(), c.file.size(), sound, reason);
    EXPECT_EQ(ok, c.ok) << c.name << ": " << reason;
    if (ok) {
      EXPECT_EQ(sound.frames.size(), c.frameBytes) << c.name;
    } else {
      // A refusal has to come with a reason.
      EXPECT_FALSE(reason.empty()) << c.name;
    }
  }
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SoundPlayerTest, AFileThatCannotBePlayedFailsSoftly) {
  const auto folder = tavix::test::MakeTempDir("sound");
  tavix::test::WriteFile(folder / "noise.wav", "not a sound");
  // A well-formed file, so its failure below comes from opening the device and not from parsing.
  tavix::test::WriteFile(folder / "tone.wav", Text(Wav({{"fmt ", Format(1, 1, 8000, 16)}, {"data", std::vector<uint8_t>(64, 7)}})));
  std::unique_ptr<ISoundPlayer> player = MakeAlsaSoundPlayer();
  EXPECT_FALSE(player->PlayLoop((folder / "missing.wav").string()));
  EXPECT_FALSE(player->PlayLoop((folder / "noise.wav").string()));
  EXPECT_FALSE(player->PlayLoop((folder / "tone.wav").string())) << "tests run without a sound device";
  player->Stop();  // nothing plays: returns at once
}

// The tone goes to the device TAVIX_SOUND_DEVICE names, again and again until it is stopped.
TEST(SoundPlayerTest, TheSoundLoopsOnTheConfiguredDeviceUntilStopped) {
  const auto folder = tavix::test::MakeTempDir("sound");
  std::vector<uint8_t> samples;
  // i * 7 alone would repeat every 256 bytes; adding i / 256 shifts each block by one, so byte 0
  // is 0 and byte 256 is 1. Blocks that are lost, doubled or swapped therefore show in the
  // comparison.
  for (int i = 0; i < 4000; ++i) samples.push_back(static_cast<uint8_t>(i * 7 + i / 256));
  tavix::test::WriteFile(folder / "tone.wav", Text(Wav({{"fmt ", Format(1, 1, 8000, 16)}, {"data", samples}})));
  tavix::test::FifoSoundCard card(folder / "card", 200000, 2 * samples.size());
  ASSERT_TRUE(card.Ready());
  // Set before the player is made and kept until the test ends, so the player finds the fake card
  // by this name.
  tavix::test::ScopedEnv device("TAVIX_SOUND_DEVICE", card.DeviceName());
  std::unique_ptr<ISoundPlayer> player = MakeAlsaSoundPlayer();
  ASSERT_TRUE(player->PlayLoop((folder / "tone.wav").string()));
  // Two full passes are 8000 bytes. Reaching them takes at least one restart of the tone, which a
  // single playback would not give.
  EXPECT_TRUE(tavix::test::Await([&] { return card.Kept().size() == 2 * samples.size(); }, 10000)) << card.Taken();
  player->Stop();
  // The second copy follows the first with nothing between, so a gap or click at the loop point
  // would fail the test.
  std::vector<uint8_t> twice = samples;
  twice.insert(twice.end(), samples.begin(), samples.end());
  EXPECT_TRUE(card.Kept() == twice) << "the card got other bytes than the tone twice over";
}

}  // namespace
}  // namespace tavix::platform
