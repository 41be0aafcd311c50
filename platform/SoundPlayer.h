#pragma once
// The system sound player: one sound file played asynchronously, in a loop, until it is
// stopped or another file replaces it. The program uses ALSA; tests use a recording
// player (tests/support/FakeSoundPlayer.h), so no test plays a sound on the host. With no sound device the play fails softly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

// A PCM WAV file as far as the player needs it.
struct WavSound {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;  // 8 or 16
  std::vector<uint8_t> frames;  // interleaved samples, little-endian
};

// Reads a RIFF/WAVE file holding 8- or 16-bit PCM, 1 or 2 channels, 8 kHz to 192 kHz,
// at most 64 MiB of samples. False, with the reason, for anything else.
TAVIX_PLATFORM_API bool ReadWavSound(const std::string& path, WavSound& out, std::string& reason);
TAVIX_PLATFORM_API bool ParseWavSound(const uint8_t* data, size_t size, WavSound& out, std::string& reason);

class TAVIX_PLATFORM_API ISoundPlayer {
 public:
  virtual ~ISoundPlayer();
  // Stops what plays and starts the file in a loop; false when it cannot be played.
  virtual bool PlayLoop(const std::string& path) = 0;
  // Stops any sound; returns at once when nothing plays.
  virtual void Stop() = 0;
};

// The program's player over ALSA's sound device (SoundDeviceName in AudioSink.h).
TAVIX_PLATFORM_API std::unique_ptr<ISoundPlayer> MakeAlsaSoundPlayer();

}  // namespace tavix::platform
