/*
 * Loads a WAV file into memory and plays it over ALSA in a loop on a background thread. PlayLoop
 * stops the previous sound, has the file read and parsed, opens and configures the device, and
 * only then starts the thread that executes Run. Stop sets a shared flag, drops the pending audio
 * and joins that thread before the device is closed. The parser works on plain bytes and needs no
 * device.
 */
#include "platform/SoundPlayer.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/AlsaLog.h"
#include "platform/AudioSink.h"
#include "platform/Log.h"

namespace tavix::platform {

namespace {

constexpr size_t kMaxSampleBytes = 64u << 20;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 44 AC 00 00
// gives 0xAC44, which is 44100.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class AlsaSoundPlayer : public ISoundPlayer {
 public:
  ~AlsaSoundPlayer() override { Stop(); }

  bool PlayLoop(const std::string& path) override {
    Stop();
    // The thread's lambda holds a copy of this pointer, so the samples live as long as Run reads
    // them.
    auto sound = std::make_shared<WavSound>();
    std::string reason;
    if (!ReadWavSound(path, *sound, reason)) {
      TAVIX_LOG_WARN("sound " + path + " cannot be played: " + reason);
      return false;
    }
    RouteAlsaMessagesToLog();
    const char* device = SoundDeviceName();
    snd_pcm_t* pcm = nullptr;
    if (std::strcmp(device, "none") == 0 || snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      TAVIX_LOG_WARN(std::string("no sound device (") + device + ") for " + path);
      return false;
    }
    const snd_pcm_format_t format = sound->bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // The 1 lets ALSA resample when the device lacks the rate; the last argument asks for a
    // latency of 200000 microseconds, 0.2 s.
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound->channels, sound->sampleRate, 1,
                           200000) < 0) {
      TAVIX_LOG_WARN("the sound device refuses the format of " + path);
      snd_pcm_close(pcm);
      return false;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // Must be cleared before the thread starts: a flag left set by the last Stop would end Run at
    // its first check.
    stop_.store(false);
    pcm_ = pcm;
    thread_ = std::thread([this, sound, pcm] { Run(*sound, pcm); });
    return true;
  }

  void Stop() override {
    std::thread thread;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!thread_.joinable()) return;
      // Set before the drop, so that Run, woken with an error, sees the flag and returns instead
      // of recovering the device and writing on.
      stop_.store(true);
      snd_pcm_drop(pcm_);  // wakes a blocked write
      thread = std::move(thread_);
    }
    thread.join();
    // Run uses the handle until it returns, so the close has to follow the join.
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

 private:
  void Run(const WavSound& sound, snd_pcm_t* pcm) {
    const size_t frameBytes = static_cast<size_t>(sound.channels) * (sound.bitsPerSample / 8u);
    const snd_pcm_uframes_t total = sound.frames.size() / frameBytes;
    while (!stop_.load() && total > 0) {
      snd_pcm_uframes_t done = 0;
      while (done < total && !stop_.load()) {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, sound.frames.data() + done * frameBytes, total - done);
        if (n < 0) {
          // Recovers from an underrun or a suspend, without a message because of the 1; the loop
          // then retries from the same frame. If recovery fails the thread ends, but it stays
          // joinable until Stop collects it.
          if (stop_.load() || snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return;
          continue;
        }
        done += static_cast<snd_pcm_uframes_t>(n);
      }
    }
  }

  std::mutex mutex_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

bool ParseWavSound(const uint8_t* data, size_t size, WavSound& out, std::string& reason) {
  out = WavSound{};
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    reason = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = data + at;
    const uint32_t length = Le32(chunk + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within size, so the subtraction cannot wrap, whatever length
    // the file claims.
    if (length > size - body) {
      reason = "a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) {
        reason = "the format chunk is too short";
        return false;
      }
      const uint16_t encoding = Le16(data + body);
      out.channels = Le16(data + body + 2);
      out.sampleRate = Le32(data + body + 4);
      out.bitsPerSample = Le16(data + body + 14);
      if (encoding != 1) {
        reason = "not PCM";
        return false;
      }
      if (out.channels < 1 || out.channels > 2 || (out.bitsPerSample != 8 && out.bitsPerSample != 16) ||
          out.sampleRate < 8000 || out.sampleRate > 192000) {
        reason = "an unsupported PCM format";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        reason = "samples before the format";
        return false;
      }
      if (length > kMaxSampleBytes) {
        reason = "more than 64 MiB of samples";
        return false;
      }
      const size_t frameBytes = static_cast<size_t>(out.channels) * (out.bitsPerSample / 8u);
      // Drops a trailing partial frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, keep 8. The
      // format checks above leave frameBytes at 1, 2 or 4, never a zero divisor.
      out.frames.assign(data + body, data + body + (length / frameBytes) * frameBytes);
      if (out.frames.empty()) {
        reason = "no samples";
        return false;
      }
      return true;
    }
    // Chunks are padded to an even length: a body of 5 bytes moves on by 6.
    at = body + length + (length & 1u);
  }
  reason = haveFormat ? "no samples" : "no format chunk";
  return false;
}

bool ReadWavSound(const std::string& path, WavSound& out, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "the file cannot be opened";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxSampleBytes + (1u << 20)) {
    reason = size < 0 ? "the file cannot be read" : "the file is too large";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    reason = "the file cannot be read";
    return false;
  }
  return ParseWavSound(bytes.data(), bytes.size(), out, reason);
}

ISoundPlayer::~ISoundPlayer() = default;

std::unique_ptr<ISoundPlayer> MakeAlsaSoundPlayer() { return std::make_unique<AlsaSoundPlayer>(); }

}  // namespace tavix::platform
