#pragma once
// The "Data" dialogs of the sniffer pages: the titled fields of one frame (offset,
// length, title and, in the first form with the key column on, a key), edited on a copy
// that "Apply" writes back into the page's record in place; "Cancel" changes nothing.
// CSnifferDataDlg (dialog 241) has four fields, CSnifferDataExDlg (287) eight.
#include "controls/extrapages/model/SnifferModel.h"
#include "controls/extrapages/pages/CInterModalDlg.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::extrapages {

class CSnifferDataBase : public CInterModalDlg {
 public:
  enum Id : int {
    kApply = 232, kKeyHeader = 539, kOffsetHeader = 2301, kLengthHeader, kTitleHeader, kFirstRowLabel = 2311,
  };
  static constexpr int kOffsetIds[] = {1529, 1530, 1531, 1532, 1541, 1542, 1543, 1544};
  static constexpr int kLengthIds[] = {1533, 1534, 1535, 1536, 1545, 1546, 1547, 1548};
  static constexpr int kTitleIds[] = {1537, 1538, 1539, 1540, 1549, 1550, 1551, 1552};
  static constexpr int kKeyIds[] = {535, 536, 537, 538};

  // The key column is on when the host's "Func_UAE_Ex" (section "CfgZeruzedire") is 1.
  bool KeyColumn() const { return keyColumn_; }
  int FirstFieldMax() const { return sniffer::FirstFieldMax(keyColumn_); }

 protected:
  CSnifferDataBase(int dialogId, int fields, bool keys, devproto::capture::SnifferField* target,
                   CExtrapagesCtrl* control, QWidget* parent);
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  struct Block {
    devproto::capture::SnifferField fields[devproto::capture::kSnifferExFields];
  };
  void OnApply();
  void OnTitleChange(int id);

  ui::FieldBindings<Block> Bindings() const;

  devproto::capture::SnifferField* target_;
  int fields_;
  bool keys_;  // the first form: a key column and texts cut when shown
  bool keyColumn_ = false;
  Block copy_{};
};

class CSnifferDataDlg final : public CSnifferDataBase {
 public:
  static constexpr int kDialogId = 241;
  CSnifferDataDlg(CExtrapagesCtrl* control, QWidget* parent,
                  devproto::capture::SnifferField (&fields)[devproto::capture::kSnifferFields])
      : CSnifferDataBase(kDialogId, devproto::capture::kSnifferFields, true, fields, control, parent) {}
};

class CSnifferDataExDlg final : public CSnifferDataBase {
 public:
  static constexpr int kDialogId = 287;
  CSnifferDataExDlg(CExtrapagesCtrl* control, QWidget* parent,
                    devproto::capture::SnifferField (&fields)[devproto::capture::kSnifferExFields])
      : CSnifferDataBase(kDialogId, devproto::capture::kSnifferExFields, false, fields, control, parent) {}
};

}  // namespace tavix::extrapages
