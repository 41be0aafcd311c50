/*
 * Samples go to the sink in an atomic pointer, or to a lazily made ALSA sink when that pointer is
 * null. The ALSA sink opens its device on the first write, keeps it while the rate stays the same
 * and reopens it when the rate changes; after a failed open, writes return false at once until the
 * retry time has passed. The recording sink keeps samples in memory and uses one condition
 * variable both to hold a writer back and to wake a waiter.
 */
#include "platform/AudioSink.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/AlsaLog.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix::platform {

IAudioSink::~IAudioSink() = default;

namespace {

// A failed open is tried again after this long, so a device plugged in later is found.
constexpr int64_t kReopenAfterMs = 5000;

class AlsaAudioSink : public IAudioSink {
 public:
  bool Write(const int16_t* samples, size_t count, uint32_t sampleRate) override {
    if (count == 0) return true;
    if (!OpenAt(sampleRate)) return false;
    size_t done = 0;
    while (done < count) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples + done, count - done);
      if (n < 0) {
        // A negative count is an ALSA error code. After a recovered underrun or suspend the
        // remaining samples are written again; otherwise the device is closed, and the next write
        // may reopen it at once because failedAtMs_ is still -1.
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
          Close();
          return false;
        }
        continue;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  bool OpenAt(uint32_t sampleRate) {
    if (pcm_ != nullptr && rate_ == sampleRate) return true;
    Close();
    // After a failure at 10000 ms, writes up to 14999 fail without touching the device and one at
    // 15000 tries again.
    if (failedAtMs_ >= 0 && MonotonicMs() - failedAtMs_ < kReopenAfterMs) return false;
    RouteAlsaMessagesToLog();
    const char* device = SoundDeviceName();
    snd_pcm_t* pcm = nullptr;
    bool ok = std::strcmp(device, "none") != 0 && snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, 0) >= 0;
    // One channel, with ALSA's resampling allowed and a latency of 200000 microseconds.
    if (ok && snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sampleRate, 1,
                                 200000) < 0) {
      snd_pcm_close(pcm);
      ok = false;
    }
    if (!ok) {
      failedAtMs_ = MonotonicMs();
      if (!warned_) {
        warned_ = true;
        TAVIX_LOG_WARN(std::string("no sound device (") + device + "): sound is not played");
      }
      return false;
    }
    failedAtMs_ = -1;
    pcm_ = pcm;
    rate_ = sampleRate;
    return true;
  }

  void Close() {
    if (pcm_ == nullptr) return;
    // Draining waits until the device has played what it holds, so a change of rate does not cut
    // off the end of the earlier sound.
    snd_pcm_drain(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  // Used by the one writing thread only.
  snd_pcm_t* pcm_ = nullptr;
  uint32_t rate_ = 0;
  int64_t failedAtMs_ = -1;
  bool warned_ = false;
};

std::atomic<IAudioSink*> g_sink{nullptr};

IAudioSink* SystemSink() {
  static AlsaAudioSink* sink = new AlsaAudioSink;  // never freed: used until exit
  return sink;
}

}  // namespace

IAudioSink* CurrentAudioSink() {
  IAudioSink* sink = g_sink.load(std::memory_order_acquire);
  return sink ? sink : SystemSink();
}

// A writer may have loaded the former sink just before the exchange, so its owner must keep it
// alive until that write has ended.
IAudioSink* SetAudioSink(IAudioSink* sink) { return g_sink.exchange(sink, std::memory_order_acq_rel); }

const char* SoundDeviceName() {
  const char* name = std::getenv("TAVIX_SOUND_DEVICE");
  return name != nullptr && *name != '\0' ? name : "default";
}

bool RecordingAudioSink::Write(const int16_t* samples, size_t count, uint32_t sampleRate) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait releases the mutex, so Hold and the reading methods can get in while a writer is held
  // back.
  changed_.wait(lock, [&] { return !held_; });
  samples_.insert(samples_.end(), samples, samples + count);
  rate_ = sampleRate;
  changed_.notify_all();
  return true;
}

std::vector<int16_t> RecordingAudioSink::samples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return samples_;
}

uint32_t RecordingAudioSink::sampleRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rate_;
}

void RecordingAudioSink::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  samples_.clear();
}

bool RecordingAudioSink::WaitForSamples(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts what is kept now, so samples from before a Clear do not count.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return samples_.size() >= count; });
}

void RecordingAudioSink::Hold(bool hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = hold;
  changed_.notify_all();
}

}  // namespace tavix::platform
