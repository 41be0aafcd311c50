#pragma once
// Where decoded sound goes: mono 16-bit samples at a sample rate. The program writes to
// ALSA's playback device (the "default" device, whose volume the sound mixer sets); tests
// install the recording fake, so no test plays a sound on the host. With no sound device
// the first write logs one warning and every write drops its samples.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

class TAVIX_PLATFORM_API IAudioSink {
 public:
  virtual ~IAudioSink();
  // Plays the samples (may block for about as long as they last); false when they are
  // dropped. Called from one thread at a time.
  virtual bool Write(const int16_t* samples, size_t count, uint32_t sampleRate) = 0;
};

// The process's sink: the one set, else the ALSA one. Never null.
TAVIX_PLATFORM_API IAudioSink* CurrentAudioSink();
// Replaces the process's sink (null restores the ALSA one); returns the one set before
// (null when it was the ALSA one). The caller keeps ownership.
TAVIX_PLATFORM_API IAudioSink* SetAudioSink(IAudioSink* sink);

// The ALSA device the program plays and captures on: $TAVIX_SOUND_DEVICE when set, else
// "default"; "none" means no device.
TAVIX_PLATFORM_API const char* SoundDeviceName();

// Keeps every sample written, with the rate of the last write.
class TAVIX_PLATFORM_API RecordingAudioSink : public IAudioSink {
 public:
  bool Write(const int16_t* samples, size_t count, uint32_t sampleRate) override;
  std::vector<int16_t> samples() const;
  uint32_t sampleRate() const;
  void Clear();
  // True once at least `count` samples were written in all.
  bool WaitForSamples(size_t count, int timeoutMs) const;
  // While held, Write waits (a sound card that does not keep up).
  void Hold(bool hold);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<int16_t> samples_;  // guarded by mutex_
  uint32_t rate_ = 0;             // guarded by mutex_
  bool held_ = false;             // guarded by mutex_
};

}  // namespace tavix::platform
