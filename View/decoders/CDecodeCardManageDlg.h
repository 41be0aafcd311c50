#pragma once
// The decode-card management dialog: binds main video windows to the card's display (TV)
// channels. For each offered window the operator chooses a display channel, its area mode
// (how many regions it is split into) and so the decode channels that fill the regions, and
// the display channel's output mode (VGA or TV), TV margins and brightness.
//
// Mode, margin and brightness changes reach the card at once; Cancel puts back what the
// card had. The bindings live in the dialog until OK writes them to the operator's
// "VDCConfig.xml"; the core applies them to the card at the next login.
//
// Made once, hidden, by its owner (the bottom bar), which calls FillWindowList before each
// showing and after an operator change. OK, Cancel and the title buttons hide it.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "config/RecordsMonitorOutput.h"
#include "core/decoders/CDecodeCardMgr.h"
#include "ui/CSkinDialog.h"
#include "ui/ControlIds.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IDecodeCardCore;
namespace ui {
class ReportListView;
}

class CDecodeCardManageDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 181;
  static constexpr int kWindowList = 1705;
  static constexpr int kAreaMode = 1173;
  static constexpr int kDisplayChannel = 1009;
  static constexpr int kAssociate = 1063;
  static constexpr int kVga = 1145;
  static constexpr int kTv = 1146;
  static constexpr int kTopField = 1801;
  static constexpr int kBottomField = 1802;
  static constexpr int kLeftField = 1803;
  static constexpr int kRightField = 1804;
  static constexpr int kTopSpin = 1701;
  static constexpr int kBottomSpin = 1702;
  static constexpr int kRightSpin = 1703;
  static constexpr int kLeftSpin = 1704;
  static constexpr int kBrightness = 1064;
  static constexpr int kDecoderList = 1058;
  static constexpr int kModePicture = 1168;
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  static constexpr int kStreamMode = 1172;
  static constexpr int kClose = ids::deccardmanage::kClose;
  static constexpr int kMinimize = ids::deccardmanage::kMinimize;

  // Margins in units of an 800 x 600 screen: the top at least 60 above the bottom, the left
  // at least 120 left of the right.
  static constexpr int kMaxRight = 800;
  static constexpr int kMaxBottom = 600;
  static constexpr int kMinHeight = 60;
  static constexpr int kMinWidth = 120;

  CDecodeCardManageDlg(IDecodeCardCore& core, CClientConfig& config, QWidget* parent = nullptr);
  ~CDecodeCardManageDlg() override;

  // Rebuilds the window list and the bindings from the store and shows window 1's.
  void FillWindowList();

  // The operator's choices.
  void OnWindowIndex();
  void OnAreaMode();
  void OnDisplayChannel();
  void OnAssociate();
  void OnVGA();
  void OnTV();
  // One step of an up-down control: +1 up (or right), -1 down (or left).
  void OnMarginTop(int step);
  void OnMarginBottom(int step);
  void OnMarginLeft(int step);
  void OnMarginRight(int step);
  void OnBrightnessReleased();
  void OnMinimize();
  // OK: the bindings into the store and its file; a file that cannot be written is told
  // and the dialog stays open. Cancel: the card's settings back as they were, then hides.
  void OnOK() override;
  void OnCancel() override;

  // What the dialog holds (tests).
  const std::map<int, VdcOutputEntry>& Bindings() const { return bindings_; }
  int CurrentWindow() const { return currentWindow_; }
  int OfferedWindows() const { return windowCount_; }
  int OutputMode() const { return outputMode_; }
  const std::array<int, 16>& DecodeSlots() const { return slots_; }
  // The file of the area-mode picture shown; empty when none.
  const std::string& ModePicture() const { return modePicture_; }
  ui::ReportListView* DecoderList() const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  // What a display channel shows on the card.
  struct CardState {
    int left = 0, top = 0, right = 0, bottom = 0, brightness = 0, mode = kOutputTv;
  };

  bool LoadWindowBinding(int window);
  bool SaveWindowBinding(int window);
  void FillDisplayChannelList();
  void FillAreaModes(int displayChannel);
  // The display channel's decode channels, one per region in order.
  std::vector<int> DecodeChannelsOf(int displayChannel) const;
  int SelectedDisplayChannel() const;
  int SelectedAreaCount() const;
  bool Associated() const;
  void ShowModePicture();
  void SetMargins(int left, int top, int right, int bottom);
  int Field(int id) const;
  void StepMargin(int field, int step);
  // Remembers what the card shows on the display channel before its first live change.
  void NoteLiveChange(int displayChannel);
  CardState ShownState() const;
  void ApplyState(int displayChannel, const CardState& state);
  void SelectOutputMode(int mode);
  void ChangeOutputMode(int mode);

  IDecodeCardCore& core_;
  CClientConfig& config_;
  CDecodeCardManageDlgSkin skin_;
  std::string title_;
  int windowCount_ = 0;
  int currentWindow_ = -1;
  std::map<int, VdcOutputEntry> bindings_;
  std::map<int, DisplayChannelInfo> displays_;
  int displayCount_ = 0;
  int decodeTotal_ = 0;
  std::array<int, 16> slots_{};
  int outputMode_ = kOutputTv;
  int shownBrightness_ = 125;  // the brightness last loaded or applied
  std::string modePicture_;
  // The display channels changed live since the last OK or Cancel, with what they showed
  // before.
  std::map<int, CardState> before_;
};

}  // namespace tavix
