#pragma once
// Dialog 201: one wireless alarm box's inputs, outputs and remote controls (at most 16 of
// each shown): their names and addresses and each input's effect time. It edits a copy of
// the caller's table and copies it back only on OK; an entry's fields are stored when
// another entry is chosen.
#include <array>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AlarmRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CWirelessAlarmBoxDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 201;
  enum Id : int {
    kInList = 428, kInName = 435, kInAddress = 438, kInEffect = 596,
    kOutList = 418, kOutName = 436, kOutAddress = 439,
    kRemoteList = 427, kRemoteName = 437, kRemoteAddress = 440,
  };
  static constexpr int kMaxListed = 16;
  static constexpr int kNameBytes = 63, kAddressBytes = 12, kMaxEffect = 3000;

  CWirelessAlarmBoxDlg(QWidget* parent, PageContext context);
  ~CWirelessAlarmBoxDlg() override;

  void SetBoxIndex(int index);
  // Copies the caller's table; 0 for a null one.
  int SetBlock(WirelessTable* block);
  int DoModal();

  // Fills the lists from the copy (done by DoModal).
  void ShowBlock();
  const WirelessTable& Working() const { return working_; }
  // Stores the shown entries' fields; false (with the framework's message) when a value
  // is refused.
  bool Store();
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;

 private:
  void ShowEntries();

  PageContext context_;
  WirelessTable working_{};
  WirelessTable* target_ = nullptr;
  int boxIndex_ = 0;
  std::array<int, 3> shown_{-1, -1, -1};
};

}  // namespace tavix::paramdesk
