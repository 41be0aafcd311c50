#pragma once
// The monitor task editor: the task's name and split, and per window the ordered cameras
// with stay time, preset and stream type. Cameras come from the device tree, dropped on
// the Device or Channel field. The editor works on its own copy of the task and hands it to
// the monitor scheme store on OK (memory only; the scheme manager writes the file).
// Modeless; the task page makes it once and reuses it.
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>

#include "config/RecordsScheme.h"
#include "ui/CSkinDialog.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class CMonitorSchemeStore;
class CSupperEdit;
class IDeviceDirectory;
class SchemeRunState;
namespace ui {
class ReportListView;
}

class CTaskEditDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 156;
  static constexpr int kName = 1135, kWindowNum = 1136, kWindow = 1137, kDevice = 1067, kChannel = 1394,
                       kStayTime = 1302, kPreset = 1011, kStream = 1147, kAdd = 1303, kUpdate = 1141,
                       kList = 1145, kDelete = 1130, kUp = 1163, kDown = 1168, kOk = 1424, kCancel = 1134,
                       kClose = 2360, kMinimize = 2361;
  static constexpr int kNameBytes = 62;
  static constexpr int kMinStay = 5, kMaxStay = 43200;

  CTaskEditDlg(CMonitorSchemeStore& store, IDeviceDirectory& devices, CClientConfig& config,
               const SchemeRunState& run, QWidget* parent = nullptr);
  ~CTaskEditDlg() override;

  // Called after a save refused nothing (the page refreshes its list).
  void SetSavedHandler(std::function<void()> saved) { saved_ = std::move(saved); }

  // 0, or -1 when the named task is not in the store (nothing changes then). An empty name
  // starts a new task of 4 windows.
  int LoadTask(const std::string& name);
  // 0 stored in memory; -1 refused with a message.
  int SaveTask();

  void OnAdd();
  void OnUpdate();
  void OnDelete();
  void OnUp();
  void OnDown();
  void OnWindowNumChanged();
  void OnRowSelected();
  // A channel dropped from the device tree: a bare channel key or packed tree values; taken
  // only when the point (screen co-ordinates) lies on the Device or Channel field and the
  // channel is a video channel below the device's channel count. True when taken.
  bool OnTreeDrop(intptr_t value, QPoint globalPoint);

  const MonitorTask& Task() const { return task_; }
  ui::ReportListView* List() const { return list_; }
  // The camera in hand (0, 0 when none).
  int HandDevice() const { return handDevice_; }
  int HandChannel() const { return handChannel_; }

 protected:
  void OnCommand(int id, int code) override;
  bool event(QEvent* event) override;

 private:
  struct Fields {
    int window = -1;
    int device = 0;
    int channel = 0;
    int preset = -1;
    int stay = 0;
    int stream = 0;
  };
  void FillWindowNum();
  void FillWindows(int count, int keep);
  void FillFromTask();
  // Rebuilds the rows from the task and selects the row of the key (none for -1).
  void RebuildRows(intptr_t selectKey);
  void SelectRow(int row);
  int ReadFields(Fields& out);
  bool IsDuplicate(int device, int channel, int skipOrdinal) const;
  void ClearCameraFields();
  void DropHand();
  void UpdateButtons();
  void OnPresetEdited();
  std::string DeviceName(int device) const;
  std::string ChannelName(int device, int channel) const;
  std::string StreamText(int stream) const;
  int Message(const std::string& text, uint32_t type);

  CMonitorSchemeStore& store_;
  IDeviceDirectory& devices_;
  CClientConfig& config_;
  const SchemeRunState& run_;
  CTaskEditSkin skin_;
  CSupperEdit* name_ = nullptr;
  CSupperEdit* stay_ = nullptr;
  CSupperEdit* preset_ = nullptr;
  ui::ReportListView* list_ = nullptr;
  MonitorTask task_;
  int handDevice_ = 0;
  int handChannel_ = 0;
  int windowNum_ = 0;  // the split last accepted
  bool filling_ = false;
  std::function<void()> saved_;
};

}  // namespace tavix
