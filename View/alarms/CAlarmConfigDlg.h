#pragma once
// The alarm configuration dialog: the global settings, arm and disarm, linkage and alarm
// information output pages under one tab bar, and the alarm-handling switch. Every page
// edits its own copy; Apply and OK hand the copies to the core, which saves the operator's
// files. A save that fails is reported and OK then stays open; Cancel reloads every page
// from the running system.
//
// Made once, hidden, by its owner; before each showing the owner calls ReloadPages (and,
// from the device tree's "LinkageStrategy", SelectLinkSource(2, device, channel, 0)).
#include <array>
#include <string>

#include "ui/CSkinDialog.h"
#include "ui/ControlIds.h"
#include "ui/TitleDialogSkins.h"

class QShowEvent;
class QHideEvent;

namespace tavix {

class CAlarmEnablePage;
class CAlarmGlobalPage;
class CAlarmLinkPage;
class CAlarmOutputDlg;
class CClientConfig;
class IAlarmConfigCore;
class IAlarmConfigHost;
class IAlarmOutputRules;

class CAlarmConfigDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 144;
  static constexpr int kTabs = 1053;
  static constexpr int kApply = 1285;
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  static constexpr int kImport = 3;
  static constexpr int kExport = 4;
  static constexpr int kAlarmDefend = 1026;
  static constexpr int kClose = ids::alarmconfig::kClose;
  static constexpr int kMinimize = 2337;
  enum Page { kGlobal = 0, kEnable = 1, kLink = 2, kOutput = 3 };

  // The host may be null (no notices, no name rule editor).
  CAlarmConfigDlg(IAlarmConfigCore& core, IAlarmOutputRules& outputRules, CClientConfig& config,
                  QWidget* parent = nullptr, IAlarmConfigHost* host = nullptr);
  ~CAlarmConfigDlg() override;

  // Every page shows the running system's stores again.
  void ReloadPages();
  // Tab 0..2 (anything else 0) and the alarm source on the linkage page (kind 0 a video
  // channel, 1 an alarm input).
  void SelectLinkSource(int tab, int deviceId, int index, int kind);
  // Cancel: every page reloads from the running system, then the dialog hides.
  void CancelChanges();
  // Hands every copy to the running system. 0; -2 refused (no right); -1 a file could not
  // be written (the message is shown).
  int SaveAll();
  // Apply: saves and, on success, shows the notice. OK: the same, then hides on success.
  int OnApply();
  int OnOkButton();
  // Write or read the visible page's copy through a file; nothing reaches the running
  // system. An import that cannot be read leaves the page unchanged.
  void ExportPage();
  void ImportPage();

  CAlarmGlobalPage& GlobalPage() { return *global_; }
  CAlarmEnablePage& EnablePage() { return *enable_; }
  CAlarmLinkPage& LinkPage() { return *link_; }
  CAlarmOutputDlg& OutputPage() { return *output_; }
  int CurrentPage() const;
  void ShowPage(int tab);

 protected:
  void OnCommand(int id, int code) override;
  void OnCancel() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* PageWidget(int page) const;
  int VisiblePage() const;
  void OnShowChanged(bool shown);
  bool Confirm(const std::string& question, uint32_t icon);

  IAlarmConfigCore& core_;
  CClientConfig& config_;
  IAlarmConfigHost* host_;
  CAlarmConfigDlgSkin skin_;
  CAlarmGlobalPage* global_ = nullptr;
  CAlarmEnablePage* enable_ = nullptr;
  CAlarmLinkPage* link_ = nullptr;
  CAlarmOutputDlg* output_ = nullptr;
};

}  // namespace tavix
