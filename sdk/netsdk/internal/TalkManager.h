#pragma once
// Talks with devices: the talk format per login (none chosen: the device's first), the talk
// handles, audio to the device (0xCE) and from it (notification kind 156), a capture that
// reads the platform's sound source (AudioSource.h) every 20 ms and hands each running talk
// the frame coded in its format (PCM 16-bit, G.711 A-law or µ-law; silence when there is
// no capture device), and the playing of device audio through the platform's sound output.
// Every talk callback runs on one delivery thread of the library, never under a library lock.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/netsdk/NetSdk.h"

namespace tavix::netsdk {

class TalkManager {
 public:
  static TalkManager& Instance();
  static constexpr int kCaptureFrameMs = 20;
  static constexpr uint32_t kCaptureSampleRate = 8000;
  static constexpr size_t kCaptureFrameSamples = 160;  // 20 ms at 8 kHz
  // Audio waiting for the talk callbacks: at most this many items (4 s of 20 ms frames);
  // the oldest goes first when a new one finds the queue full.
  static constexpr size_t kMaxQueuedItems = 200;
  void QueueStats(uint32_t* queued, uint32_t* peak, uint64_t* drops) const;

  // 1 or 0 (with *error set).
  int32_t SetOption(int32_t login, int32_t option, const void* value, int32_t* error);
  int32_t Start(int32_t login, NetSdkTalkDataCallback callback, intptr_t user, int32_t* error);
  int32_t Stop(int32_t talk, int32_t* error);
  int32_t Send(int32_t talk, const void* data, uint32_t length, int32_t* error);
  void StartCapture();
  void StopCapture();
  // Device audio in the format of the talk started last.
  void Play(const uint8_t* data, uint32_t length);
  uint64_t playedBytes() const;

  // Device audio of a login (its session's reading thread).
  void OnDeviceAudio(int32_t login, std::vector<uint8_t> audio);
  void EndLogin(int32_t login);
  void EndAll();

 private:
  struct Talk;
  struct Item {
    int32_t talk = 0;
    uint8_t kind = 0;
    std::vector<uint8_t> data;
  };

  TalkManager() = default;
  void Queue(std::vector<Item> items);  // mutex_ not held
  // Appends, dropping the oldest item when full; true when a burst of drops starts.
  bool PushLocked(Item item);  // mutex_ held
  void DeliveryLoop();
  void CaptureLoop(uint64_t generation);
  static void Quiesce(Talk& talk);
  void EndWhere(bool all, int32_t login);

  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable captureWake_;
  std::map<int32_t, std::vector<uint8_t>> formats_;   // guarded by mutex_: login -> 76 bytes
  std::map<int32_t, std::shared_ptr<Talk>> talks_;    // guarded by mutex_
  int32_t nextTalk_ = 1;                              // guarded by mutex_
  std::deque<Item> queue_;                            // guarded by mutex_
  size_t peakQueued_ = 0;                             // guarded by mutex_
  uint64_t dropped_ = 0;                              // guarded by mutex_
  uint64_t burstDrops_ = 0;                           // guarded by mutex_: until the queue drains
  std::thread delivery_;                              // started on first use, never stopped
  bool capturing_ = false;                            // guarded by mutex_
  uint64_t captureGeneration_ = 0;                    // guarded by mutex_
  std::thread capture_;                               // guarded by mutex_
  uint64_t played_ = 0;                               // guarded by mutex_
  int32_t playEncoding_ = 4;                          // guarded by mutex_: of the talk started last
};

}  // namespace tavix::netsdk
