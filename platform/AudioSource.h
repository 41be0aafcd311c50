#pragma once
// Where captured sound comes from: mono 16-bit samples at a sample rate. The program
// captures from ALSA's capture device (SoundDeviceName in AudioSink.h); tests install a
// tone source. With no capture device, opening logs one warning and fails.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Export.h"

namespace tavix::platform {

// One running capture; closed when destroyed. Used by one thread.
class TAVIX_PLATFORM_API IAudioCapture {
 public:
  virtual ~IAudioCapture();
  // Fills `count` samples, waiting for the device when it has fewer; false on failure.
  virtual bool Read(int16_t* samples, size_t count) = 0;
};

class TAVIX_PLATFORM_API IAudioSource {
 public:
  virtual ~IAudioSource();
  // Null when the device cannot capture at the rate.
  virtual std::unique_ptr<IAudioCapture> Open(uint32_t sampleRate) = 0;
};

// The process's source: the one set, else the ALSA one. Never null.
TAVIX_PLATFORM_API IAudioSource* CurrentAudioSource();
// Replaces the process's source (null restores the ALSA one); returns the one set before.
// The caller keeps ownership.
TAVIX_PLATFORM_API IAudioSource* SetAudioSource(IAudioSource* source);

// A sine tone of the frequency (Hz) and amplitude, continuous across reads; every read is
// filled at once.
class TAVIX_PLATFORM_API ToneAudioSource : public IAudioSource {
 public:
  ToneAudioSource(double frequency, int16_t amplitude) : frequency_(frequency), amplitude_(amplitude) {}
  std::unique_ptr<IAudioCapture> Open(uint32_t sampleRate) override;

 private:
  const double frequency_;
  const int16_t amplitude_;
};

}  // namespace tavix::platform
