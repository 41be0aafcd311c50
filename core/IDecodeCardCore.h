#pragma once
// What the decode-card management dialog needs of the client core: the main window count,
// the card's display channels, the live display settings, the output store
// ("VDCConfig.xml") and the operator log. CClientCore implements it.
//
// Threads: the UI thread.
#include "config/CVdcOutputConfig.h"
#include "core/IAppLog.h"
#include "core/decoders/CDecodeCardMgr.h"

namespace tavix {

class IDecodeCardCore : public virtual IAppLog {
 public:
  ~IDecodeCardCore() override = default;

  // The number of main video windows.
  virtual int WindowCount() const = 0;
  // The card's display channel count and decode channel total (0 and 0 without a card). 0.
  virtual int GetDecodeCardInfo(int& displayChannels, int& decodeChannels) = 0;
  // A copy of a display channel's entry with its default layout; -1 (out untouched) when
  // the card has no such display channel.
  virtual int GetDisplayChannel(int index, DisplayChannelInfo& out) = 0;
  // A display channel's output mode (1 VGA, 2 TV), brightness (0..255) and TV margins (in
  // units of an 800 x 600 screen), at once on the card: the card's result (0 on success).
  virtual int SetDisplayMode(int displayChannel, int mode) = 0;
  virtual int SetDisplayBrightness(int displayChannel, int value) = 0;
  virtual int SetTvMargin(int displayChannel, int left, int top, int right, int bottom) = 0;
  // The operator's decode-card outputs, which the core applies to the card at each login.
  virtual CVdcOutputConfig& VdcOutputs() = 0;
};

}  // namespace tavix
