#pragma once
// The disk management page (dialog 224): the device's disks and partitions as a tree and
// one disk operation at a time, sent as a task batch on the control's device-call queue.
#include <memory>
#include <string>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/DiskRecords.h"
#include "ui/kit/FieldBindings.h"

class QTreeWidget;

namespace tavix::paramdesk {

class CHddManagePage final : public CParamPage {
 public:
  enum Id : int {
    kTree = 683,
    kClear = 1401,
    kReadWrite = 1402,
    kReadOnly = 1403,
    kRedundant = 1404,
    kRecovery = 1405,
    kSnapshot = 1406,
    kControl = 684,
    kNote = 549,
    kTitle = 878,
  };
  static constexpr int kDialogId = 224;

  CHddManagePage(QWidget* parent, PageContext context);
  ~CHddManagePage() override;

  QTreeWidget* Tree() const;
  // Sends the chosen operation for the selected disk or partition.
  void OnControlHdd();

 protected:
  void Load() override;
  void showEvent(QShowEvent* event) override;

 private:
  // The operation radios over operation_.
  static const ui::FieldBindings<CHddManagePage>& OperationBindings();
  void ResetControls(bool loaded);
  void BuildTree();
  void OnSelChanged();
  void ApplyRedundant(bool enable);
  bool HasRight(const std::string& right) const;
  void OnCommand(int id, int code) override;

  std::unique_ptr<HddPageRecord> record_;
  int block_ = -1;
  int entry_ = -1;
  int firstEntry_ = -1;
  bool clearRight_ = false;
  int operation_ = -1;  // the operation radio chosen, by its place in the list; -1 none
  bool snapshotSwitch_ = true;
  bool recoverySwitch_ = false;
  bool redundantSwitch_ = true;
  bool gapClosed_ = false;
};

}  // namespace tavix::paramdesk
