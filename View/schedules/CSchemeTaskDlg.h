#pragma once
// The scheme manager's pages: the task page lists the monitor tasks and the items of the
// selected one, the project page the projects and the entries of the selected one. Each
// opens its editor for New and Modify and deletes through the monitor scheme store; both
// refuse to change or delete what the scheme run panel runs. The pages keep no copy of the
// scheme: every list is refilled from the store.
//
// AddChannelToTask is the live view's way to put a channel into a task.
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "View/schedules/CProjectEditDlg.h"
#include "View/schedules/CTaskEditDlg.h"
#include "config/RecordsScheme.h"
#include "ui/CWndResizeInfo.h"
#include "ui/kit/CTemplatePage.h"

class QListWidget;

namespace tavix {

class CClientConfig;
class ISchedulesCore;
class SchemeRunState;
namespace ui {
class ReportListView;
}

// The main window's pop-up notice (title, text).
using SchemeNoticeSink = std::function<void(const std::string& title, const std::string& text)>;

// A page's resizing: the controls recorded at their template places, moved by their
// anchors on every size change.
class CSchemePage : public ui::CTemplatePage {
 public:
  CSchemePage(const ui::DialogTemplate& dialogTemplate, QWidget* parent);
  ~CSchemePage() override;

 protected:
  // Name column: top, bottom, left; buttons: bottom, left; right group and list: all four.
  void Anchor(int leftGroup, int leftList, const int (&buttons)[3], int rightGroup, int rightList);
  void resizeEvent(QResizeEvent* event) override;
  int Message(const std::string& text);

 private:
  CWndResizeInfo layout_;
};

class CSchemeTaskDlg : public CSchemePage {
 public:
  static constexpr int kTemplateId = 154;
  static constexpr int kTasks = 1123, kTaskGroup = 1134, kNew = 1113, kModify = 1114, kDelete = 1115, kItems = 1122,
                       kItemGroup = 1135;

  CSchemeTaskDlg(ISchedulesCore& core, CClientConfig& config, const SchemeRunState& run, QWidget* parent);
  ~CSchemeTaskDlg() override;

  // Called after the editor saved (the manager refreshes the project page's task names).
  void SetTasksChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

  void ReloadTasks();
  void FillTaskItems(const std::string& name, ui::ReportListView& list);
  int GetTaskIdByName(const std::string& name);
  std::string GetTaskNameById(int id);
  // 0 New, 1 Modify.
  void OpenTaskEditor(int kind);
  void OnDelete();

  CTaskEditDlg* Editor() const { return editor_.data(); }
  QListWidget* Tasks() const;
  ui::ReportListView* Items() const;
  std::string SelectedName() const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  void ShowSelected();
  void FitExtent();

  ISchedulesCore& core_;
  CClientConfig& config_;
  const SchemeRunState& run_;
  QPointer<CTaskEditDlg> editor_;
  std::function<void()> changed_;
};

class CSchemeProjectDlg : public CSchemePage {
 public:
  static constexpr int kTemplateId = 153;
  static constexpr int kProjects = 1120, kProjectGroup = 1136, kNew = 1110, kModify = 1111, kDelete = 1112,
                       kItems = 1122, kItemGroup = 1137;

  CSchemeProjectDlg(ISchedulesCore& core, CClientConfig& config, const SchemeRunState& run, QWidget* parent);
  ~CSchemeProjectDlg() override;

  void ReloadProjects();
  // Fills a list of three or four columns with the entries of the named project.
  void FillProjectItems(const std::string& name, ui::ReportListView& list);
  void OpenProjectEditor(int kind);
  void OnDelete();

  CProjectEditDlg* Editor() const { return editor_.data(); }
  QListWidget* Projects() const;
  ui::ReportListView* Items() const;
  std::string SelectedName() const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  void ShowSelected();

  ISchedulesCore& core_;
  CClientConfig& config_;
  const SchemeRunState& run_;
  QPointer<CProjectEditDlg> editor_;
};

// Adds a channel to a window of the named task through the store (which writes only this
// change to the file) and reports a refusal: report 0 a message box owned by owner, 1 the
// pop-up notice. Returns the store's result.
int AddChannelToTask(ISchedulesCore& core, int report, const std::string& taskName, int window,
                     const MonitorTaskChannel& item, QWidget* owner, const SchemeNoticeSink& notice);

// One window's channel for AddChannelsToTask.
struct TaskWindowChannel {
  int window = 0;
  MonitorTaskChannel item;
};

// Adds the channels of several windows to the named task, each as AddChannelToTask does,
// and when any is refused tells the operator once, in a message box owned by owner, which
// windows went in and each refusal with its window, device and channel. Returns the number
// added.
int AddChannelsToTask(ISchedulesCore& core, const std::string& taskName, const std::vector<TaskWindowChannel>& items,
                      QWidget* owner);

}  // namespace tavix
