#pragma once
// The TV-adjust page of the decoder operation window: the four margins of the picture on
// each TV output of the decoder shown there. Every arrow click goes to the decoder at once
// (the output's configuration block read, its four margins set, written back); the hidden
// "Cancel" puts back the margins read when the decoder was shown.
//
// Calls that wait on the decoder run on the page's worker; their results come back to the
// UI thread, and a result for a decoder or output the page no longer shows is dropped.
#include <array>
#include <initializer_list>
#include <cstdint>
#include <map>
#include <optional>

#include "View/decoders/INvdOperatePages.h"
#include "core/decoders/CNvdManager.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/DeviceCallQueue.h"

namespace tavix {

class CClientConfig;
class IDeviceDirectory;
struct SkinMainSettings;

// Gives a page of the operation window the skin's colours: its ground and its texts in
// Ctl_BackColor and Ctl_TextColor; edits and lists keep the system's colours.
void ColourNvdPage(QWidget& page, const SkinMainSettings& settings);

// Records a list page's controls for resizing at its present size: the list (stretchId)
// takes the growth, what lies above it stays at the top left, what lies below it moves
// with the bottom edge, and the controls of rightIds below it with the bottom right.
void RecordNvdListLayout(QWidget& page, int stretchId, std::initializer_list<int> rightIds, CWndResizeInfo& layout);
// Moves the recorded controls for the page's present size.
void ApplyNvdLayout(QWidget& page, const CWndResizeInfo& layout);

class CNvdTVOutDlg : public CSkinDialog, public INvdOperatePage {
 public:
  static constexpr int kTemplateId = 279;
  static constexpr int kOutputList = 1997, kScreen = 2002, kTopEdit = 1801, kBottomEdit = 1802, kLeftEdit = 1803,
                       kRightEdit = 1804, kTopSpin = 1701, kBottomSpin = 1702, kRightSpin = 1703, kLeftSpin = 1704,
                       kCancel = 1014;
  static constexpr int kWaitMs = 500;
  static constexpr int kMaxMargin = 100;

  // Top, bottom, left, right: the first four words of the output's block.
  using Margins = std::array<int32_t, 4>;
  enum Field { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

  CNvdTVOutDlg(CNvdManager& decoders, IDeviceDirectory& directory, CClientConfig& config, QWidget* parent = nullptr);
  ~CNvdTVOutDlg() override;

  QWidget* Widget() override { return this; }
  void ShowDecoder(int decoderId) override;

  // An arrow of one margin: +1 (up, right) or -1 (down, left).
  void StepMargin(Field field, int step);
  // The hidden "Cancel".
  void OnCancelButton();
  // The output list's new selection.
  void OnOutputChanged();

  // State, for tests.
  int DecoderId() const { return decoderId_; }
  Margins Shown() const { return margins_; }
  int CurrentOutput() const;
  std::optional<Margins> InitialMargins(int output) const;
  // Waits until every queued decoder call has run and its result has been taken.
  void WaitIdle();

  static Margins MarginsOf(const NvdTvOutputBlock& block);
  static void SetMargins(NvdTvOutputBlock& block, const Margins& margins);

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override {}
  void OnCancel() override {}
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowValues();
  void RecordLayout();
  // Reads the output's block and shows its margins when it is still the one selected.
  void ReadAndShow(int output);

  CNvdManager& decoders_;
  IDeviceDirectory& directory_;
  CClientConfig& config_;
  int decoderId_ = 0;
  uint64_t generation_ = 0;  // counts ShowDecoder calls: older results are dropped
  bool writing_ = false;     // an arrow's write is on its way; further clicks wait for it
  Margins margins_{};
  std::map<int, Margins> initial_;
  CWndResizeInfo layout_;

  DeviceCallQueue calls_{"TV adjust calls"};  // last: joined first
};

}  // namespace tavix
