#pragma once
// The scheme manager: the task and project pages on a tab, import and export of the whole
// scheme, and the moment the changes reach "monitorscheme.xml": OK writes the store's file
// (and stays open when the write fails), Cancel, the skin's close button and the window's
// close read it again, throwing the changes away. Modeless; the run panel makes it once.
#include <string>

#include "View/schedules/CSchemeTaskDlg.h"
#include "View/schedules/ISchemeManageDlg.h"
#include "ui/CSkinDialog.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class ISchedulesCore;
class SchemeRunState;

class CSchemeManageDlg : public CSkinDialog, public ISchemeManageDlg {
 public:
  static constexpr int kTemplateId = 152;
  static constexpr int kTab = 1006, kImport = 1124, kExport = 1125, kOk = 1127, kCancel = 1126, kClose = 2333,
                       kSizeSwitch = 2334;
  static constexpr const char* kFilter = "XML Files (*.xml) | *.xml|";

  CSchemeManageDlg(ISchedulesCore& core, CClientConfig& config, const SchemeRunState& run, QWidget* parent = nullptr);
  ~CSchemeManageDlg() override;

  // The main window's pop-up notice, for "Save succeed!".
  void SetNoticeSink(SchemeNoticeSink notice) { notice_ = std::move(notice); }

  QWidget* Window() override { return this; }
  void ReloadPages() override;

  void OnImport();
  void OnExport();
  // OK: true when the file was written and the dialog ended.
  bool OnSave();
  // Cancel, the skin's close button and the window's close.
  void OnDiscard();
  void ShowPage(int tab);

  CSchemeTaskDlg& TaskPage() { return *taskPage_; }
  CSchemeProjectDlg& ProjectPage() { return *projectPage_; }

 protected:
  void OnCommand(int id, int code) override;
  void OnCancel() override;
  void LayOutInside() override;

 private:
  void HideEditors();
  bool RefuseWhileRunning(uint32_t icon);
  int Message(const std::string& text, uint32_t type);

  ISchedulesCore& core_;
  CClientConfig& config_;
  const SchemeRunState& run_;
  CSchemeManageSkin skin_;
  CSchemeTaskDlg* taskPage_ = nullptr;
  CSchemeProjectDlg* projectPage_ = nullptr;
  SchemeNoticeSink notice_;
};

}  // namespace tavix
