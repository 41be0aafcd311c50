#pragma once
// The "Alarm Information Output" page: which video channels and alarm inputs are
// published with which extra text, the information template, and the switch and extra
// text of all other alarm types. It edits its own copy of the rules; SaveConfig writes it
// back (or exports it) and reports whether the file was written.
#include <string>

#include "core/alarms/AlarmConfigRules.h"
#include "core/alarms/CAlarmInfoOutput.h"
#include "ui/kit/CTemplatePage.h"

class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class IAlarmConfigCore;
class IAlarmConfigHost;
namespace ui {
class ReportListView;
}

class CAlarmOutputDlg : public ui::CTemplatePage {
 public:
  static constexpr int kTemplateId = 269;
  static constexpr int kTree = 1009;
  static constexpr int kPlusInfo = 1954;
  static constexpr int kAdd = 1008;
  static constexpr int kList = 1058;
  static constexpr int kDelete = 1011;
  static constexpr int kRuleText = 1955;
  static constexpr int kEditRule = 1013;
  static constexpr int kOtherEnable = 1956;
  static constexpr int kOtherInfo = 1012;

  CAlarmOutputDlg(IAlarmConfigCore& core, CClientConfig& config, QWidget* parent, IAlarmConfigHost* host = nullptr);
  ~CAlarmOutputDlg() override;

  // Takes the controls into the copy; an empty path hands the copy to the core's rules and
  // saves them, a path exports the copy. The save's result (0, or negative).
  int SaveConfig(const std::string& path);
  // An empty path: the copy becomes the core's rules; a path: the file is read into a
  // fresh copy that replaces the page's only when it loaded (the load's result). Then the
  // page is filled anew.
  int LoadConfig(int import, const std::string& path);

  void OnAdd();
  void OnDelete();
  void OnEditRule();
  // A click on an item's check box: device -1 the root; leaf -1 the device itself.
  void ToggleCheck(int device, int leaf);
  int CheckedCount() const { return checks_.CheckedCount(); }
  CAlarmInfoOutput& Copy() { return copy_; }
  ui::ReportListView* List() const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  void Fill();
  void RebuildTree();
  void SyncChecks();
  void TakeControls();
  int UpdateRow(const AlarmInfoOutputRule& rule);
  void ShowRuleInTree(int32_t key);
  void SelectRowOfItem(QTreeWidgetItem* item);

  IAlarmConfigCore& core_;
  CClientConfig& config_;
  IAlarmConfigHost* host_;
  CAlarmInfoOutput copy_;
  AlarmOutputChecks checks_;
  int filling_ = 0;
};

}  // namespace tavix
