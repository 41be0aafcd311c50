#pragma once
// The decode card as the core uses it: display channels split into regions, decode-card
// channels fed with live stream data, audio preview and the card's display settings.
#include <cstdint>
#include <string>

namespace tavix {

class CDecodeCardMgr {
 public:
  virtual ~CDecodeCardMgr();
  // Initialises the card once; nothing when already done or when no card is found.
  virtual void Init(intptr_t progressA, intptr_t progressB) = 0;
  virtual int DisplayChannelCount() = 0;
  virtual int DecodeChannelCount() = 0;
  // A channel handle, or -1.
  virtual int OpenChannel(int decodeChannel) = 0;
  virtual void CloseChannel(int handle) = 0;
  virtual void ResetStream(int handle) = 0;
  // Shows the region of a display channel in the window on this computer.
  virtual void InitPreview(int handle, int displayChannel, int regionCount, int regionIndex, intptr_t window) = 0;
  // Splits a display channel into 1, 4, 9 or 16 regions; -1 for other counts.
  virtual int SetDisplayRegion(int displayChannel, int count) = 0;
  virtual void SetStreamOpenMode(int handle, int mode) = 0;
  virtual void StartAudioPreview(int handle) = 0;
  virtual void StopAudioPreview() = 0;
  // Live stream data for a decode-card channel; the result is not used.
  virtual int InputData(int handle, const uint8_t* data, int32_t length) = 0;
  // 1 when the channel's picture was saved as a bitmap at the path, else 0.
  virtual int Snapshot(int handle, const std::string& path) = 0;
  virtual void SetVideoMode(int displayChannel, int mode) = 0;
  virtual void SetBrightness(int displayChannel, int value) = 0;
  virtual void SetTVMargin(int displayChannel, int left, int top, int right, int bottom) = 0;
};

// The program's manager until the decode card is built: it finds no card.
class CDecodeCardMgrNone : public CDecodeCardMgr {
 public:
  void Init(intptr_t, intptr_t) override {}
  int DisplayChannelCount() override { return 0; }
  int DecodeChannelCount() override { return 0; }
  int OpenChannel(int) override { return -1; }
  void CloseChannel(int) override {}
  void ResetStream(int) override {}
  void InitPreview(int, int, int, int, intptr_t) override {}
  int SetDisplayRegion(int, int) override { return -1; }
  void SetStreamOpenMode(int, int) override {}
  void StartAudioPreview(int) override {}
  void StopAudioPreview() override {}
  int InputData(int, const uint8_t*, int32_t) override { return 0; }
  int Snapshot(int, const std::string&) override { return 0; }
  void SetVideoMode(int, int) override {}
  void SetBrightness(int, int) override {}
  void SetTVMargin(int, int, int, int, int) override {}
};

}  // namespace tavix
