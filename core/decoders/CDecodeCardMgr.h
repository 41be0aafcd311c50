#pragma once
// The decode card as the core uses it: display channels split into regions, decode-card
// channels fed with live stream data, audio preview and the card's display settings.
#include <array>
#include <cstdint>
#include <string>

namespace tavix {

// One display (TV) channel of the card with its default layout. TV margins are in units
// of an 800 x 600 screen.
struct DisplayChannelInfo {
  int32_t index = 0;
  int32_t regionCount = 0;                        // 1 or 4
  std::array<int32_t, 4> decodeChannel{0, 0, 0, 0};  // per region; -1: the board has none
  int32_t marginLeft = 0;
  int32_t marginRight = 800;
  int32_t marginTop = 0;
  int32_t marginBottom = 600;
  bool operator==(const DisplayChannelInfo&) const = default;
};

// A display channel's output modes.
inline constexpr int kOutputVga = 1;
inline constexpr int kOutputTv = 2;

// Called while the card starts, once per processor: (processor index, processor count,
// user value). The value it returns is not used.
using DecodeCardProgress = int (*)(int done, int total, intptr_t user);

class CDecodeCardMgr {
 public:
  virtual ~CDecodeCardMgr();
  // Initialises the card once per process; a failed attempt is not repeated. The number
  // of decode channels; 0 when already done, when no card is found or on any failure.
  virtual int Init(DecodeCardProgress progress, intptr_t user) = 0;
  virtual int DisplayChannelCount() = 0;
  virtual int DecodeChannelCount() = 0;
  // A copy of the display channel's entry; 0, or -1 (out untouched) when there is none.
  virtual int GetDisplayChannel(int index, DisplayChannelInfo& out) = 0;
  // A channel handle, or -1.
  virtual int OpenChannel(int decodeChannel) = 0;
  virtual void CloseChannel(int handle) = 0;
  virtual void ResetStream(int handle) = 0;
  // Shows the channel's picture in region `regionIndex` of the display channel split into
  // `regionCount`, and in the window on this computer. 0; -1 for a bad region; else the
  // card library's first failure (every step is still tried).
  virtual int InitPreview(int handle, int displayChannel, int regionCount, int regionIndex, intptr_t window) = 0;
  // Splits a display channel into 1, 4, 9 or 16 regions; -1 for other counts.
  virtual int SetDisplayRegion(int displayChannel, int count) = 0;
  // The setters give the card library's result (0 on success).
  virtual int SetStreamOpenMode(int handle, int mode) = 0;
  virtual void StartAudioPreview(int handle) = 0;
  virtual void StopAudioPreview() = 0;
  // Live stream data for a decode-card channel; the result is not used.
  virtual int InputData(int handle, const uint8_t* data, int32_t length) = 0;
  // 1 when the channel's picture was saved as a bitmap at the path, else 0.
  virtual int Snapshot(int handle, const std::string& path) = 0;
  // kOutputVga or kOutputTv; other modes are refused.
  virtual int SetVideoMode(int displayChannel, int mode) = 0;
  virtual int SetBrightness(int displayChannel, int value) = 0;
  virtual int SetTVMargin(int displayChannel, int left, int top, int right, int bottom) = 0;
};

}  // namespace tavix
