#pragma once
// The extended screens' management dialog: names the extra monitors, chooses at most three
// of them and shows each one's number on it. Its changes take effect at the next start.
#include <string>
#include <vector>

#include "core/liveview/CExtScreenConfig.h"
#include "ui/kit/CTemplateDialog.h"

class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class CExtScreenWndTable;
class CSupperEdit;
namespace ui {
class ReportListView;
}

class CExtScreenManageDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 283;
  static constexpr int kName = 1048;
  static constexpr int kList = 2014;
  static constexpr int kTip = 1856;
  static constexpr int kNumber = 2017;
  static constexpr int kNameLabel = 2018;
  static constexpr int kUpdate = 1141;
  static constexpr int kSearch = 2015;
  static constexpr int kRecognize = 2016;
  static constexpr int kOk = 1424;
  static constexpr int kCancel = 1014;

  CExtScreenManageDlg(CExtScreenWndTable& table, CClientConfig& config, QWidget* parent = nullptr);
  ~CExtScreenManageDlg() override;

  // Loads the dialog's copy from the operator's "ExtScrCfg.xml" (which refreshes and
  // rewrites both files) and fills the list.
  void ReloadConfig();

  ui::ReportListView& List() { return *list_; }
  CExtScreenConfig& Copy() { return copy_; }
  int TickedCount() const { return ticked_; }
  // Row selection and check box changes (the list's notifications; tests call them).
  void OnRowSelected(int row);
  void OnCheckChanged(int row);
  void OnUpdate();
  void OnSearch();
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill();
  void Message(const std::string& english);

  CExtScreenWndTable& table_;
  CClientConfig& config_;
  CSupperEdit* name_ = nullptr;
  ui::ReportListView* list_ = nullptr;
  CExtScreenConfig copy_;
  std::vector<bool> checks_;  // each row's box as last seen
  int ticked_ = 0;
  bool filling_ = false;
};

}  // namespace tavix
