#pragma once
// The "LinkageStrategy" page: per alarm source (a video channel or an alarm input) and
// alarm type the policies (a camera shown in a window or recorded, its preset and stay)
// and three flags. It edits its own copy of the alarm link store. Modify and Delete act
// on exactly the policy of the row (camera, action and, for a show row, window); a row
// whose camera's device is gone can still be deleted.
#include <string>
#include <vector>

#include "View/alarms/AlarmTreeIcons.h"
#include "config/CAlarmLinkConfig.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/CTemplatePage.h"

class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class IAlarmConfigCore;
namespace ui {
class ReportListView;
}

class CAlarmLinkPage : public ui::CTemplatePage {
 public:
  static constexpr int kTemplateId = 151;
  static constexpr int kTree = 1151;
  static constexpr int kList = 1292;
  static constexpr int kType = 1384;
  static constexpr int kCamera = 1019;
  static constexpr int kWindow = 1378;
  static constexpr int kPreset = 1140;
  static constexpr int kStay = 1379;
  static constexpr int kResume = 1380;
  static constexpr int kSoundOff = 1381;
  static constexpr int kShowInfo = 1382;
  static constexpr int kMonitor = 1867;
  static constexpr int kRecord = 1040;
  static constexpr int kAdd = 1011;
  static constexpr int kModify = 1297;
  static constexpr int kDelete = 1130;
  static constexpr int kCancel = 1014;

  CAlarmLinkPage(IAlarmConfigCore& core, CClientConfig& config, QWidget* parent);
  ~CAlarmLinkPage() override;

  CAlarmLinkConfig& Store() { return store_; }
  void Reload(int fromCore);
  void RefreshTree();
  void RebuildTree();
  void RefreshTreeIcons();
  // kind 0 a video channel, 1 an alarm input.
  void SelectSource(int deviceId, int index, int kind);
  void OnSourceSelected();
  void OnTypeChanged();
  void OnAdd();
  void OnModify();
  void OnDelete();
  void ResetEditors();
  // A click (modify false) or double click (true) on a list row.
  void LoadRow(int row, bool modify);
  void OnFlagChanged(int box);

  int CurrentAlarmKey() const { return alarmKey_; }
  int CurrentType() const { return type_; }
  int Action() const { return action_; }
  void SetAction(int action);
  ui::ReportListView* List() const;
  // The policies of the rows, in list order.
  const std::vector<AlarmLinkEntry>& Rows() const { return rows_; }
  // The tree's image index of a leaf (5..7 or 2) for tests.
  int LeafImage(int deviceId, int index, int kind) const;

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool HasPolicies(int deviceId, int index, int kind, int type) const;
  void ShowTypeConfig(AlarmLinkTypeConfig* config);
  void FillRow(const AlarmLinkEntry& entry);
  void FillRowTexts(int row, const AlarmLinkEntry& entry);
  void ShowFlags();
  bool EnsureTypeConfig();
  void Message(const std::string& text) const;

  IAlarmConfigCore& core_;
  CClientConfig& config_;
  AlarmTreeIcons icons_;
  CAlarmLinkConfig store_;
  CCtrlColorChange colours_;
  AlarmLinkDevice* entry_ = nullptr;
  AlarmLinkTypeConfig* typeConfig_ = nullptr;
  int alarmKey_ = 0;
  int type_ = 3;
  int action_ = 0;
  int resume_ = 0, soundOff_ = 0, showInfo_ = 0;
  std::vector<AlarmLinkEntry> rows_;
  int filling_ = 0;
};

}  // namespace tavix
