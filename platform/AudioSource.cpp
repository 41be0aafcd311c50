/*
 * Open makes a capture for one sample rate, and Read then fills the caller's whole buffer or
 * fails. The source comes from an atomic pointer, with a lazily made ALSA source standing in when
 * it is null. An ALSA capture owns its device handle and closes it when destroyed, while the tone
 * capture computes its samples from a running counter and needs no device.
 */
#include "platform/AudioSource.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/AlsaLog.h"
#include "platform/AudioSink.h"
#include "platform/Log.h"

namespace tavix::platform {

IAudioCapture::~IAudioCapture() = default;
IAudioSource::~IAudioSource() = default;

namespace {

class AlsaCapture : public IAudioCapture {
 public:
  explicit AlsaCapture(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaCapture() override { snd_pcm_close(pcm_); }

  bool Read(int16_t* samples, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, samples + done, count - done);
      if (n < 0) {
        // After a recovered overrun or suspend the read goes on at samples + done, so the buffer
        // can hold a jump in time. On false, its first part may already be filled.
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
        continue;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  snd_pcm_t* pcm_;
};

class AlsaAudioSource : public IAudioSource {
 public:
  std::unique_ptr<IAudioCapture> Open(uint32_t sampleRate) override {
    const char* device = SoundDeviceName();
    RouteAlsaMessagesToLog();
    snd_pcm_t* pcm = nullptr;
    bool ok = std::strcmp(device, "none") != 0 && snd_pcm_open(&pcm, device, SND_PCM_STREAM_CAPTURE, 0) >= 0;
    if (ok && snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sampleRate, 1,
                                 100000) < 0) {
      // No capture owns the handle yet, so it has to be closed here when the parameters are
      // refused.
      snd_pcm_close(pcm);
      ok = false;
    }
    if (!ok) {
      // Keeps the warning single even when several threads open at the same time.
      std::call_once(warned_, [device] {
        TAVIX_LOG_WARN(std::string("no sound capture device (") + device + "): silence is sent instead");
      });
      return nullptr;
    }
    return std::make_unique<AlsaCapture>(pcm);
  }

 private:
  std::once_flag warned_;
};

class ToneCapture : public IAudioCapture {
 public:
  // The step is the phase advance per sample in radians: 1000 Hz at a rate of 8000 gives pi/4, a
  // cycle of 8 samples. The rate must not be zero, which ToneAudioSource::Open checks first.
  ToneCapture(double frequency, int16_t amplitude, uint32_t rate)
      : step_(2.0 * M_PI * frequency / rate), amplitude_(amplitude) {}
  bool Read(int16_t* samples, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      // With a step of pi/4 and an amplitude of 1000, samples 0, 1 and 2 are 0, 707 and 1000.
      samples[i] = static_cast<int16_t>(std::lround(amplitude_ * std::sin(step_ * static_cast<double>(n_++))));
    }
    return true;
  }

 private:
  const double step_;
  const double amplitude_;
  uint64_t n_ = 0;
};

std::atomic<IAudioSource*> g_source{nullptr};

IAudioSource* SystemSource() {
  static AlsaAudioSource* source = new AlsaAudioSource;  // never freed: used until exit
  return source;
}

}  // namespace

IAudioSource* CurrentAudioSource() {
  IAudioSource* source = g_source.load(std::memory_order_acquire);
  return source ? source : SystemSource();
}

IAudioSource* SetAudioSource(IAudioSource* source) { return g_source.exchange(source, std::memory_order_acq_rel); }

std::unique_ptr<IAudioCapture> ToneAudioSource::Open(uint32_t sampleRate) {
  if (sampleRate == 0) return nullptr;
  return std::make_unique<ToneCapture>(frequency_, amplitude_, sampleRate);
}

}  // namespace tavix::platform
