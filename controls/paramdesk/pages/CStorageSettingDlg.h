#pragma once
// "Storage Setting" (dialog 329): for one channel, on which storage (local, network,
// emergency local) each record type and each snapshot type is written. It edits a copy of
// the caller's record and writes it back only on OK.
#include <array>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/ScheduleModel.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CStorageSettingDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 329;
  enum Id : int { kSnapGroup = 876, kRemotePath = 435, kRemoteLabel = 858 };
  // The boxes (local, net, emergency) of record types regular, motion, alarm, then of the
  // snapshot types in the same order.
  static constexpr int kBoxes[6][3] = {{1841, 1842, 1843}, {1851, 1852, 1853}, {1831, 1832, 1833},
                                       {1844, 1845, 1846}, {1854, 1855, 1856}, {1834, 1835, 1836}};
  static constexpr int kRemotePathChars = 239;

  CStorageSettingDlg(QWidget* parent, const PageContext& context);

  // 0 (nothing bound) for a null record or a channel outside 0..31.
  int SetRecord(RecordStorageRecord* record, int channel, bool snapshotPart);
  int DoModal();
  const RecordStorageRecord& Working() const { return working_; }
  bool SnapshotPart() const { return snapshotPart_; }

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowRecord();
  // The boxes of the types shown (the other types' stay unchecked).
  std::array<schedule::Triple, 6> ReadBoxes() const;
  int TypeBit(int type) const;
  void Confirm();

  PageContext context_;
  RecordStorageRecord* record_ = nullptr;
  RecordStorageRecord working_{};
  int channel_ = -1;
  bool snapshotPart_ = false;
  bool laidOut_ = false;
};

}  // namespace tavix::paramdesk
