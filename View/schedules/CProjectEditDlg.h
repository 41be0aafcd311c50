#pragma once
// The monitor project editor: the project's name, its mode (tasks by start time or by run
// time) and the ordered list of its tasks. The list rows are the working copy; OK turns
// them into a project and hands it to the monitor scheme store (memory only; the scheme
// manager writes the file). Modeless; the project page makes it once and reuses it.
#include <functional>
#include <string>

#include "ui/CSkinDialog.h"
#include "ui/TitleDialogSkins.h"

class QTimeEdit;

namespace tavix {

class CClientConfig;
class CMonitorSchemeStore;
class CSupperEdit;
class SchemeRunState;
namespace ui {
class ReportListView;
}

class CProjectEditDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 155;
  static constexpr int kName = 1126, kMode = 2003, kTask = 1127, kStartLabel = 2004, kStartTime = 1128,
                       kRunLabel = 2005, kRunTime = 2006, kRunHint = 2007, kAdd = 1011, kInsert = 1016,
                       kDelete = 1130, kUpdate = 1141, kList = 1122, kUp = 1163, kDown = 1168, kOk = 1,
                       kCancel = 2, kClose = 2358, kMinimize = 2359;
  enum EditKind { kEditAdd = 0, kEditInsert = 1, kEditUpdate = 2, kEditDelete = 3 };
  static constexpr int kNameBytes = 62;

  CProjectEditDlg(CMonitorSchemeStore& store, CClientConfig& config, const SchemeRunState& run,
                  QWidget* parent = nullptr);
  ~CProjectEditDlg() override;

  // Fills a list with the entries of the named project (the page's filler).
  using ItemFiller = std::function<void(const std::string& name, ui::ReportListView& list)>;
  void SetItemFiller(ItemFiller filler) { filler_ = std::move(filler); }
  // Called after a save (the page refreshes its list).
  void SetSavedHandler(std::function<void()> saved) { saved_ = std::move(saved); }

  // Mode 0 prepares a new project, mode 1 loads the named one.
  void LoadProject(int mode, const std::string& name);
  // 0 stored (in memory) and hidden; -1 refused with a message.
  int SaveProject();
  void EditItem(int kind);
  void OnUp();
  void OnDown();
  void OnRowClicked();
  void OnModeChanged();

  ui::ReportListView* List() const { return list_; }
  QTimeEdit* StartTime() const { return start_; }

 protected:
  void OnCommand(int id, int code) override;

 private:
  void ShowModeControls(int mode);
  bool TimeTaken(const std::string& text, int skipRow) const;
  std::string PickedText() const;
  int64_t PickedValue() const;
  void SetPicked(int64_t value);
  void Renumber(int from);
  void SelectRow(int row);
  int SelectedRow() const;
  int Message(const std::string& text, uint32_t type);

  CMonitorSchemeStore& store_;
  CClientConfig& config_;
  const SchemeRunState& run_;
  CProjectEditSkin skin_;
  CSupperEdit* name_ = nullptr;
  CSupperEdit* runTime_ = nullptr;
  QTimeEdit* start_ = nullptr;
  ui::ReportListView* list_ = nullptr;
  int modify_ = 0;
  int mode_ = 0;  // the mode last accepted
  ItemFiller filler_;
  std::function<void()> saved_;
};

}  // namespace tavix
