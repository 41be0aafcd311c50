#pragma once
// The base of the per-operator list editors: one private store per operator the logged-in
// operator may edit, loaded from that operator's file and chosen in the user list; the
// ticked record list of the chosen store; the form's three modes (browse, adding,
// updating) with their buttons and the two password boxes; calls that wait on a device,
// run on a worker with the form disabled and their results taken on the UI thread; and
// the save of every operator's store. Each editor adds its entry's fields and rules.
//
// Rebuilding or throwing away the stores bumps a generation: results of calls posted
// before are dropped.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "config/OperatorRights.h"
#include "config/UserInfo.h"
#include "platform/MessageBox.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CPromptText.h"
#include "ui/CSkinDialog.h"
#include "ui/DeviceCallQueue.h"
#include "ui/ListEditorKit.h"
#include "ui/MaskedPasswordBoxes.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

class CClientConfig;
class CLoadBmp;
struct SkinMainSettings;

class COperatorListDlg : public CSkinDialog {
 public:
  enum Mode { kBrowse = 0, kAdding = 1, kUpdating = 2 };

  // The controls every editor has.
  static constexpr int kUserList = 1009, kRecordList = 1022, kTitle = 1154, kDesc = 1847, kIp = 1846, kPort = 1848,
                       kUser = 1849, kPassword = 1850, kConfirm = 1851, kReset = 1012, kAdd = 1011, kUpdate = 1141,
                       kDelete = 1130, kHint = 1856, kOk = 1424;

  int UserCount() const { return static_cast<int>(entries_.size()); }
  std::string UserText(int entry) const;
  int RowCount() const;
  int RowId(int row) const;
  int TickedCount() const { return ticked_; }
  // Calls posted to the worker whose result has not come back yet.
  int Pending() const { return pending_; }

 protected:
  // How an editor differs in small things.
  struct Looks {
    const char* workerName;
    uint32_t warningIcon = platform::MB_ICONINFORMATION;  // the icon of a refusal
    uint32_t askIcon = platform::MB_ICONQUESTION;         // the icon of the delete question
    bool anyHeadingTicksAll = false;  // a double click on any heading, not just the first
    bool hintsOnlyForInput = false;   // hints only over enabled controls that take input
    int cancelId = 0;                 // the Cancel button and the title strip's close button
    int closeId = 0;
  };
  // One operator's list.
  struct OperatorEntry {
    std::string text;  // as the user list shows it
    std::string operatorId;
    std::string file;
    bool own = false;  // the logged-in operator's list
    std::shared_ptr<void> store;
  };
  // Where the lists come from and how an entry is labelled and loaded.
  struct OperatorSource {
    long right = 0;  // the right that lets the logged-in operator edit
    UserInfo current;
    std::function<void(std::vector<UserInfo>&)> listUsers;  // every operator, for the super user
    std::string ownFile;
    const char* fileName = "";  // each other operator's file, in its folder
    const char* refusedLog = "";
    std::function<std::string(const OperatorListFile&, bool superOwn)> label;
    std::function<std::shared_ptr<void>(const std::string& file)> load;
  };

  COperatorListDlg(const ui::DialogTemplate& dialogTemplate, CClientConfig& config, Looks looks, QWidget* parent);
  ~COperatorListDlg() override;

  // The skin bound, the window no smaller than its template, dragged by its margins.
  void DressSkin(CLoadBmp& skin, const SkinMainSettings& settings);
  // The filtering edits, the record list with its columns, the hints and the password boxes.
  void SetUpControls(std::span<const listeditor::EditRule> edits, std::span<const ui::ReportListView::Column> columns,
                     std::span<const std::pair<int, const char*>> hints);
  // The controls a running call disables (Cancel may stay).
  void SetBusyControls(std::span<const int> ids) { busyControls_ = ids; }

  // The user list rebuilt from the source, the first entry chosen.
  void LoadOperators(const OperatorSource& source);
  // Drops every store and result still running.
  void ReleaseOperators();
  template <class Store>
  Store* StoreAt(int entry) const {
    return static_cast<Store*>(SharedAt(entry).get());
  }
  template <class Store>
  std::shared_ptr<Store> SharedStoreAt(int entry) const {
    return std::static_pointer_cast<Store>(SharedAt(entry));
  }
  int ChosenEntry() const { return GetCurSel(kUserList); }
  // The names of the entries `save` failed for, each entry's operator id or (byText) its text.
  std::vector<std::string> SaveEveryOperator(const std::function<bool(OperatorEntry&, size_t index)>& save,
                                             bool byText = false);
  // Logs and shows a save that failed for `names`.
  void ReportUnsaved(const std::vector<std::string>& names, const std::string& what, const std::string& warning);
  // The notice of a save; returns its text.
  std::string AnnounceSaved(const std::string& skinTitle, const char* fallback);

  // The record list.
  ui::ReportListView* Rows() const { return Item<ui::ReportListView>(kRecordList); }
  int SelectedRow() const;
  void SelectRow(int row);
  int FindRow(int id) const;
  // Writes the cells from the second column on; row < 0 appends a row numbered, keyed and
  // unticked. Returns the row.
  int PutRow(int row, int id, std::initializer_list<std::string> cells);
  // The list emptied and refilled by `addRows`, the first row selected, nothing ticked.
  void FillRows(const std::function<void()>& addRows);
  // Asks, then drops the ticked rows (and through `remove` their records) and numbers the
  // rest again; keepSelection selects the row in the first one's place and shows it, else
  // none is selected. False when nothing was asked or the answer was no.
  bool DeleteTicked(const std::function<void(int id)>& remove, bool keepSelection);
  // The form shows the selected row's record.
  virtual void ShowSelectedRecord() {}
  // A header double click: ticks or unticks every row.
  void ToggleAllTicked();
  // A tick or the selection changed by the operator.
  virtual void OnRowsChanged() = 0;

  // The buttons' clicks and the user list's choice, as OnCommand hands them on.
  void OnCommand(int id, int code) override;
  virtual void OnUserChosen() = 0;
  virtual void OnAdd() = 0;
  virtual void OnUpdate() = 0;
  virtual void OnReset() = 0;
  virtual void OnDelete() = 0;
  virtual void OnOk() = 0;
  virtual void OnQuit() = 0;

  // The mode's buttons and read-only edits, and where the focus goes.
  void ApplyModeButtons();
  void FocusForMode();
  // Disables the busy controls; enabling them again calls OnFormIdle.
  void SetFormBusy(bool busy);
  virtual void OnFormIdle() {}

  // Runs `work` on the worker with the form busy; `done` takes its result on the UI
  // thread unless the stores were rebuilt meanwhile. A call the worker refuses is done at
  // once with `refused`.
  template <class Work, class Done, class Result = std::invoke_result_t<Work&>>
  void RunOffUi(Work work, Done done, Result refused) {
    const int generation = generation_;
    ++pending_;
    SetFormBusy(true);
    auto finish = [this, generation, done = std::move(done)](Result result) {
      if (generation != generation_) return;
      pending_ = std::max(0, pending_ - 1);
      if (pending_ == 0) SetFormBusy(false);
      done(std::move(result));
    };
    if (!worker_.Post(std::move(work), this, finish)) finish(std::move(refused));
  }
  // Closes the worker; later results are dropped.
  void CloseWorker();

  void ShowWarning(const std::string& text);
  void Notice(const std::string& text) { PopupNotice(Tr("Prompt:"), text); }
  virtual void PopupNotice(const std::string& title, const std::string& text) = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

  CClientConfig& config_;
  CPromptText prompt_;
  CCtrlColorChange colours_;
  MaskedPasswordBoxes passwords_;  // the form's two password boxes
  std::vector<OperatorEntry> entries_;
  int mode_ = kBrowse;
  int editedRow_ = -1;  // the row the form shows
  int ticked_ = 0;
  bool allTicked_ = false;
  int busy_ = 0;  // > 0: list notifications are ignored
  int generation_ = 0;
  int pending_ = 0;
  DeviceCallQueue worker_;

 private:
  std::shared_ptr<void> SharedAt(int entry) const;
  void OnItemChanged(int column);

  Looks looks_;
  std::span<const int> busyControls_;
};

}  // namespace tavix
