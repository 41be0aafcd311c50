#pragma once
// The play ports 0..499 of the play library: the one place that hands them out and takes
// them back, and the front through which the program drives a port.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "sdk/playsdk/PlaySdk.h"

namespace tavix {

// X(name): one entry per PlaySdk_<name> function the pool calls.
#define TAVIX_PLAYSDK_ENTRIES(X) \
  X(SetStreamMode)               \
  X(OpenStream)                  \
  X(CloseStream)                 \
  X(InputData)                   \
  X(SetDrawCallback)             \
  X(SetDrawFilter)               \
  X(Play)                        \
  X(Stop)                        \
  X(Pause)                       \
  X(Fast)                        \
  X(Slow)                        \
  X(FlushSource)                 \
  X(FlushBuffers)                \
  X(GetPendingData)              \
  X(GetBufferedCount)            \
  X(SetDisplayRegion)            \
  X(GetPictureSize)              \
  X(SetColour)                   \
  X(GetColour)                   \
  X(SetPictureQuality)           \
  X(SetFluency)                  \
  X(PlaySound)                   \
  X(StopSound)                   \
  X(Snapshot)                    \
  X(SnapshotAs)                  \
  X(StartFileWrite)              \
  X(StopFileWrite)               \
  X(QueryInfo)                   \
  X(Ordinal38)

// The play library as a table of entry points, the real library by default, so that a
// test can count or fail calls.
struct PlaySdkApi {
#define TAVIX_PLAYSDK_FIELD(name) decltype(&PlaySdk_##name) name = &PlaySdk_##name;
  TAVIX_PLAYSDK_ENTRIES(TAVIX_PLAYSDK_FIELD)
#undef TAVIX_PLAYSDK_FIELD
};

const PlaySdkApi& RealPlaySdkApi();

class CPlayPortPool {
 public:
  static constexpr int32_t kPortCount = 500;
  static constexpr int32_t kFileModeFirstPort = 484;
  static constexpr int32_t kStreamBufferSize = 921600;
  static constexpr int32_t kFileBufferSize = 102400;

  // Every port free except 99 and 100, which are never handed out; no sound port.
  CPlayPortPool();
  // Ports still open are left open (CloseAll closes them).
  ~CPlayPortPool() = default;
  CPlayPortPool(const CPlayPortPool&) = delete;
  CPlayPortPool& operator=(const CPlayPortPool&) = delete;

  // Set before the first open (not thread-safe against running operations).
  void SetPlaySdkApi(const PlaySdkApi* api) { sdk_ = api ? api : &RealPlaySdkApi(); }
  // The draw callback that stream ports with a window get (the alarm mark); none: not set.
  // With a filter (same user value) a port copies and hands over only the pictures the
  // callback will draw on.
  void SetDrawCallback(PlaySdkDrawCallback callback, intptr_t user, PlaySdkDrawFilter filter = nullptr) {
    drawCallback_ = callback;
    drawUser_ = user;
    drawFilter_ = filter;
  }

  // Mode 1 file (ports from 484 up), any other stream (ports from 0 up). The port or -1.
  int32_t OpenStreamPort(intptr_t window, int32_t mode);
  int32_t ClosePort(int32_t port);
  // Closes every port still open; once it returns, none of them calls the draw callback
  // again. The number closed.
  int32_t CloseAll();
  // The SDK's result (nonzero = accepted); -1 for a port out of range. No copy.
  int32_t InputData(int32_t port, const uint8_t* data, int32_t length);
  // Zoom: with enable 1 the rectangle is in window coordinates of `reference` and is scaled
  // to picture coordinates. 0, or -1.
  int32_t SetDisplayRegion(int32_t port, int32_t region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                           intptr_t window, int32_t enable);
  int32_t Flush(int32_t port);
  int32_t PlaySound(int32_t port);
  // -1: the sound port's sound off and no sound port; the sound port: its sound off.
  int32_t StopSound(int32_t port);
  int32_t SetPictureQuality(int32_t port, int32_t high);
  int32_t SetFluency(int32_t port, int32_t level);
  int32_t SetColour(int32_t port, int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue);
  int32_t GetColour(int32_t port, int32_t* brightness, int32_t* contrast, int32_t* saturation, int32_t* hue);
  int32_t Slow(int32_t port);
  int32_t Fast(int32_t port);
  int32_t Pause(int32_t port, int32_t pause);
  // Format 0 BMP, nonzero JPEG. The SDK's result (nonzero = written); 0 out of range.
  int32_t Snapshot(int32_t port, const std::string& path, int32_t format);
  int32_t StartFileWrite(int32_t port, const std::string& path);
  int32_t StopFileWrite(int32_t port);
  int32_t GetFrameRate(int32_t port);
  int32_t GetPlayTime(int32_t port, int32_t* hour, int32_t* minute, int32_t* second);
  // 1 when no data is pending and no picture buffered (and for a port out of range).
  int32_t IsPlayEnded(int32_t port);
  int32_t Ordinal38(int32_t port);

  int32_t SoundPort() const { return soundPort_.load(std::memory_order_acquire); }
  bool IsPortInUse(int32_t port) const;
  // Ports opened and closed so far (refused opens not counted): the churn of streams,
  // after which freed memory is given back (see platform/FreedMemory.h).
  uint64_t PortChanges() const { return changes_.load(std::memory_order_relaxed); }

 private:
  static bool InRange(int32_t port) { return port >= 0 && port < kPortCount; }
  int32_t TakePort(int32_t first);
  void FreePort(int32_t port);
  void ClearRegionZero(int32_t port);

  const PlaySdkApi* sdk_ = &RealPlaySdkApi();
  PlaySdkDrawCallback drawCallback_ = nullptr;
  intptr_t drawUser_ = 0;
  PlaySdkDrawFilter drawFilter_ = nullptr;
  std::array<std::atomic<int32_t>, kPortCount> inUse_{};
  std::atomic<int32_t> soundPort_{-1};
  std::atomic<uint64_t> changes_{0};
};

}  // namespace tavix
