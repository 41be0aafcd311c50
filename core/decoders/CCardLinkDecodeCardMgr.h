#pragma once
// The program's decode-card manager: finds the card's boards and display channels once,
// keeps the display channel table with its default layout and drives decode channels,
// display regions, the PC preview, audio preview and snapshots through the card library.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "core/decoders/CDecodeCardMgr.h"
#include "core/decoders/CardLinkApi.h"

namespace tavix {

class CCardLinkDecodeCardMgr : public CDecodeCardMgr {
 public:
  // The region rectangles of a display channel split into `count` (1, 4, 9 or 16), in a
  // 704 x 576 picture; null for other counts.
  static const JqRegionRecord* RegionLayout(int count);
  // The buffer a snapshot copies the picture into.
  static constexpr int kSnapshotBufferSize = 0x100000;

  explicit CCardLinkDecodeCardMgr(const CardLinkApi& api);
  ~CCardLinkDecodeCardMgr() override;
  CCardLinkDecodeCardMgr(const CCardLinkDecodeCardMgr&) = delete;
  CCardLinkDecodeCardMgr& operator=(const CCardLinkDecodeCardMgr&) = delete;

  int Init(DecodeCardProgress progress, intptr_t user) override;
  int DisplayChannelCount() override { return displayChannelCount_; }
  int DecodeChannelCount() override { return decodeChannelTotal_; }
  int GetDisplayChannel(int index, DisplayChannelInfo& out) override;
  int OpenChannel(int decodeChannel) override;
  void CloseChannel(int handle) override;
  void ResetStream(int handle) override;
  int InitPreview(int handle, int displayChannel, int regionCount, int regionIndex, intptr_t window) override;
  int SetDisplayRegion(int displayChannel, int count) override;
  int SetStreamOpenMode(int handle, int mode) override;
  void StartAudioPreview(int handle) override;
  void StopAudioPreview() override;
  int InputData(int handle, const uint8_t* data, int32_t length) override;
  int Snapshot(int handle, const std::string& path) override;
  int SetVideoMode(int displayChannel, int mode) override;
  int SetBrightness(int displayChannel, int value) override;
  int SetTVMargin(int displayChannel, int left, int top, int right, int bottom) override;

  // The channel whose audio goes to this computer; 0 when none.
  int AudioPreviewChannel() const { return audioPreview_; }

 private:
  static void OnProgress(int dspIndex, int dspCount, int user);
  void ReadBoards();

  const CardLinkApi& api_;
  std::atomic<int> displayChannelCount_{0};
  std::atomic<int> decodeChannelTotal_{0};
  std::atomic<int> audioPreview_{0};  // UI thread and the real-data worker
  bool initialised_ = false;          // UI thread
  bool started_ = false;              // the library was asked to start the card
  DecodeCardProgress progress_ = nullptr;
  intptr_t progressUser_ = 0;
  std::mutex tableMutex_;
  std::map<int, DisplayChannelInfo> table_;  // guarded by tableMutex_
};

// The program's manager over the linked card library.
std::unique_ptr<CDecodeCardMgr> MakeDecodeCardMgr();

}  // namespace tavix
