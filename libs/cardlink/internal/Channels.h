#pragma once
// The objects behind the exports: DSP units, decode channels, display channels and their
// regions, and the preview slots.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/cardlink/CardLink.h"
#include "libs/cardlink/internal/PlayFile.h"
#include "libs/qbx/Qbx.h"

namespace tavix::cardlink {

// One DSP, shared by its channels: the last reference stops and closes it.
class DspUnit {
 public:
  explicit DspUnit(int number) : number_(number) {}
  ~DspUnit();
  int Number() const { return number_; }

 private:
  int number_;
};
using DspRef = std::shared_ptr<DspUnit>;

class DecodeChannel;
class PreviewSlot;
class CardDisplayChannel;

class CardDisplayRegion {
 public:
  int left = 0, top = 0, right = 0, bottom = 0;
  int number = 0;  // 1-based
  CardDisplayChannel* owner = nullptr;
};

class CardDisplayChannel {
 public:
  CardDisplayChannel(int displayNumber, DspRef unit);
  ~CardDisplayChannel();
  int DspNumber() const { return unit_->Number(); }
  int DisplayNumber() const { return display_; }
  int Capacity() const { return static_cast<int>(regions_.size()); }
  int InUse() const { return inUse_; }
  CardDisplayRegion* Region(int index) { return regions_[static_cast<size_t>(index)].get(); }

  int SetRegions(int count, const JqRegionRecord* records);
  int ClearRegions(uint32_t mask);
  int MoveRegion(int index, int x, int y);
  int FillRegion(int index, const uint8_t* picture);

 private:
  int SetRect(CardDisplayRegion& region, int left, int top, int right, int bottom);

  int display_;
  DspRef unit_;
  std::vector<std::unique_ptr<CardDisplayRegion>> regions_;
  int inUse_ = 1;
};

// A picture handed to a preview slot: planar 4:2:0, U before V.
struct PicturePlanes {
  int width = 0;
  int height = 0;
  const uint8_t* y = nullptr;
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  int lumaStride = 0;
  int chromaStride = 0;
};

// A raw picture waiting to be shown.
struct RawFrame {
  VideoPacket packet{};
  int durationMs = 0;
  int leftMs = 0;
  std::vector<uint8_t> buffer;
};

class DecodeChannel {
 public:
  DecodeChannel(int channelNumber, DspRef unit, PreviewSlot* slot);
  ~DecodeChannel();
  DecodeChannel(const DecodeChannel&) = delete;
  DecodeChannel& operator=(const DecodeChannel&) = delete;

  int DspNumber() const { return unit_->Number(); }
  int ChannelNumber() const { return channel_; }
  int Mode() const { return mode_; }
  bool Raw() const { return raw_.load(); }
  PlayFileReader* Reader() { return reader_.get(); }
  bool FileOpen() const { return file_ != nullptr; }

  int Close();
  int OpenStream();
  int CloseStream();
  int ResetStream();
  int InputData(const uint8_t* data, int length);
  int SetRawPlayMode(int on);
  int UpdateVideoFormat(int width, int height, int rate, int kind);
  int InputRawData(const uint8_t* data, int length);
  int OpenFile(const char* path);
  int CloseFile();
  int Play();
  int Stop();
  int Pause(int pause);
  int SetSpeed(int speed);
  int GetSpeed(int* speed);
  int GetFrameRate(int* rate);
  void SetEndMessage(intptr_t window, uint32_t message);
  int SetStreamOpenMode(int mode);
  int StreamOpenMode() const { return openMode_; }
  int StartCapture(const char* path);
  int StopCapture();
  int Route(int port, CardDisplayRegion* region);
  // Positions the file at the reader's read position and resets the play channel; false
  // when no file is open.
  bool Reposition();
  int RenderedFrames();
  void RawPacer(int elapsedMs);
  int PacketCallback();
  void StopPlayChannelForPreview();

 private:
  bool TakeBusy();
  bool TakeBusyWaiting();
  void ReleaseBusy();
  void StartPlayChannel();
  void StopPlayChannel();
  int LeaveRaw();
  int Send(const uint8_t* data, int n, int* sent);
  void FileThread();
  bool WaitStop(int ms);
  void HandToSlot(const PicturePlanes& picture);

  int channel_;
  DspRef unit_;
  PreviewSlot* slot_;
  std::FILE* capture_ = nullptr;
  CardDisplayRegion* routes_[2] = {nullptr, nullptr};
  int mode_ = 0;
  bool delay_ = true;
  int openMode_ = 2;
  std::atomic<bool> raw_{false};
  int rawWidth_ = 0, rawHeight_ = 0, rawKind_ = 0, rawRate_ = 0;
  int speed_ = 0;
  std::atomic<int> busy_{0};
  std::mutex fileMutex_;  // the file of file mode
  std::FILE* file_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopFlag_{false};
  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  std::atomic<bool> threadDone_{true};
  std::unique_ptr<PlayFileReader> reader_;
  intptr_t endWindow_ = 0;
  uint32_t endMessage_ = 0;
  bool haveEndMessage_ = false;
  std::mutex rawMutex_;
  std::list<std::unique_ptr<RawFrame>> rawQueue_;
  std::list<std::unique_ptr<RawFrame>> rawFree_;
  int stagingFill_ = 0;
  std::vector<uint8_t> staging_;
};

// Surface formats of the preview, tried in this order.
enum class SurfaceFormat { Uyvy = 0, Yuy2 = 1, Yv12 = 2 };

// Where a preview slot's pictures go: one surface in the picture's size and format.
struct DisplaySurface {
  intptr_t window = 0;
  bool made = false;
  SurfaceFormat format = SurfaceFormat::Uyvy;
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::vector<uint8_t> memory;
};

class PreviewSlot {
 public:
  int index = -1;    // decode channel index, fixed
  // The board layer's packet callback reaches the channel through the slot, which lives as
  // long as the process: a callback still running while the channel goes is waited for.
  std::mutex callbackMutex;
  DecodeChannel* callbackChannel = nullptr;
  std::mutex mutex;  // everything below
  int width = 0, height = 0;
  std::vector<uint8_t> picture;  // copy of the last picture, planar 4:2:0
  DecodeChannel* channel = nullptr;
  bool stopped = true;  // the bound channel's play channel is stopped
  int left = 0, top = 0, right = 0, bottom = 0;
  std::unique_ptr<DisplaySurface> surface;
  intptr_t window = 0;  // the window of the slot's surface
  int areaWidth = 0, areaHeight = 0;  // the client area the PC picture size was made for
  bool resizePending = false;         // the window's size changed since

  // Under `mutex`.
  void ClearPicture();
  void Present(const PicturePlanes& picture);
  void RecomputeScreenSize();
};

}  // namespace tavix::cardlink
