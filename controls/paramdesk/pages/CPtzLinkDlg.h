#pragma once
// "PTZ config" (dialog 315): the PTZ action an event triggers on each of up to 32 channels'
// cameras (none, preset, auto tour, pattern) and its number. It edits a copy of the
// caller's linkage (548 bytes, or the 956-byte linkage area of the newer entries; the link
// table lies at 144 in both) and copies it back only on OK.
#include <array>
#include <cstdint>
#include <vector>

#include "controls/paramdesk/PageContext.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CPtzLinkDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 315;
  static constexpr int kRows = 32;
  static constexpr int kFirstAction = 704;   // row r: 704 + r
  static constexpr int kFirstNumber = 4301;  // row r: 4301 + r
  static constexpr int kFirstLabel = 320;    // row r: 320 + r
  static constexpr size_t kLinkTable = 144;
  static constexpr int kMaxNumber = 255;
  enum LinkAction : int32_t { kNever = 0, kPreset = 1, kAutoTour = 2, kPattern = 3 };

  CPtzLinkDlg(QWidget* parent, PageContext context);
  ~CPtzLinkDlg() override;

  // Copy the caller's block and remember it; a null block is ignored.
  void SetLinkBlock548(uint8_t* block);
  void SetLinkBlock956(uint8_t* block);
  // Rows 1..channelCount are enabled (at most 32); restrict leaves out auto tour and
  // pattern when the host's "FUNC_MD2PTZ" is on.
  void SetOptions(int channelCount, int unused, bool restrict);
  int DoModal();

  // Fills and sets every row from the copy (done by DoModal).
  void ShowRows();
  void OnOk();
  // The copy's action and number of a row.
  int32_t Action(int row) const;
  int32_t Number(int row) const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  void FillActions(int row);

  PageContext context_;
  std::vector<uint8_t> working_;
  uint8_t* target_ = nullptr;
  int channelCount_ = 0;
  bool restrict_ = false;
};

}  // namespace tavix::paramdesk
