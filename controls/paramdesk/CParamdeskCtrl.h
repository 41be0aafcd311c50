#pragma once
// The device configuration control: the page tree on the left, the selected page on the
// right. Its host registers the get, save and configuration-value callbacks, the language
// file and the login user, may lend it windows as extra pages, and asks it to build the
// tree; every device record then goes through the host's callbacks via the shared
// configuration manager. Made by class id through the component layer (ids in
// platform/com/ParamdeskContract.h). UI thread only, except the callbacks the manager
// calls from the control's device-call worker.
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/configkit/DeviceCallWait.h"
#include "controls/configkit/HostCallbacks.h"
#include "controls/paramdesk/CLangText.h"
#include "controls/paramdesk/CLoadConfigDlg.h"
#include "controls/paramdesk/CManagerTaskTarget.h"
#include "controls/paramdesk/COtherWndSlots.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/CPageFactory.h"
#include "controls/paramdesk/model/IParamHost.h"
#include "platform/com/ParamdeskContract.h"
#include "ui/DeviceCallQueue.h"
#include "ui/kit/ControlDispatch.h"

class QTreeWidgetItem;

namespace tavix::paramdesk {

class CAccountStore;
class CCfgManager;
class CTreeView;
class IParamSource;

class CParamdeskCtrl : public QWidget, public IParamHost {
 public:
  explicit CParamdeskCtrl(QWidget* parent);
  ~CParamdeskCtrl() override;
  static int LiveInstances();

  ui::ControlEvents events;
  static const ui::DispatchTable<CParamdeskCtrl>& Dispatch();

  // ---- dispatch members ----
  void RefreshParm();
  void SetLanguageIniFilePath(const std::string& path);
  void RegisterGetParmBackcall(const ParmCallbackRecord& record);
  void RegisterSaveParmBackcall(const ParmCallbackRecord& record);
  int32_t SetConfigControlLimit(const std::string& userName);
  int32_t InsertOtherCWnd(int32_t index, int32_t window, const std::string& name);
  int32_t DeleteOtherCWnd(int32_t index);
  int32_t GetOtherCWnd(int32_t index);
  int32_t UpdateTreeview(int32_t wParam, int32_t lParam);
  void RegisterGetConfigValue(const ConfigValueRecord& record);
  int32_t ShowProgress();
  int32_t SetProgressPos(int16_t position);
  void DeleteDvrData();

  // ---- IParamHost ----
  int32_t CallGetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                      intptr_t extra2) override;
  int32_t CallSaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                       intptr_t extra2) override;
  std::string GetConfigValue(const std::string& section, const std::string& key) override;
  void FirePreviewVideo(int32_t window, int16_t channel, bool start) override;
  // A page's notice to the host: logged, kept and fired as the event kHostNotice.
  void FireHostNotice(HostNotice kind, const std::string& address);
  const std::vector<std::pair<HostNotice, std::string>>& Notices() const { return notices_; }

  // ---- tree and pages ----
  // 1 when the root was inserted, -1 when the tree window cannot be made.
  int BuildTree();
  // The page of a node type (made on first use), a lent window for 45 and on, or null.
  QWidget* GetPageWnd(int type);
  void Layout();
  int CurrentType() const { return currentType_; }
  CTreeView* Tree() const { return tree_; }
  CPageFactory& Pages() { return pages_; }
  // The shared configuration manager this control holds (null when none).
  CCfgManager* Manager() const { return manager_; }
  const CLangText& Lang() const { return lang_; }
  std::string Translate(const std::string& text) const { return lang_.Get(text); }
  const std::string& UserName() const { return userName_; }
  CLoadConfigDlg* ProgressWindow() const { return progress_.data(); }
  COtherWndSlots& Slots() { return slots_; }
  // The tree's record source (tests put a fake in; null: the manager's).
  void SetSourceForTest(IParamSource* source) { testSource_ = source; }
  // The control's one device-call queue and the target its task batches run against.
  DeviceCallQueue& Calls() { return calls_; }
  ITaskTarget& TaskTarget() { return testTarget_ ? *testTarget_ : *taskTarget_; }
  void SetTaskTargetForTest(ITaskTarget* target) { testTarget_ = target; }
  // Runs a page's batch: the page waits for its device calls in the progress strip's
  // modal run (configkit/DeviceCallWait.h); a rebuild, refresh or drop of the cache the
  // host asks for meanwhile runs after it.
  int RunTasks(CParamTaskDlg& batch);
  // A deferred delete (the host's release) waits for the running batch: its dialog and
  // the page that runs it lie on the stack below.
  bool event(QEvent* event) override;
  bool BatchRunning() const { return waits_.Waiting(); }
  // The tree and the current page repaint 100 ms after the control's last paint.
  bool RepaintPending() const { return repaint_.isActive(); }
  // How many times the tree and the page were repainted so.
  int RepaintRounds() const { return repaintRounds_; }
  // The login user's right, as the account store answers.
  bool HasRight(const std::string& right) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnTreeSelChanged(QTreeWidgetItem* item);
  void OnNodeAdded(QTreeWidgetItem* item, int type);
  void EndProgress();
  // True when the call was kept for the end of the running batch.
  bool DeferDuringBatch(std::function<void()> call);
  WindowOps MakeWindowOps();
  // Calls a registered callback (0 when none is registered).
  static int32_t CallParm(const ParmCallbackRecord& call, int32_t command, int32_t channel, void* buffer, int32_t size,
                          intptr_t extra1, intptr_t extra2);

  CCfgManager* manager_ = nullptr;
  CAccountStore* accounts_ = nullptr;
  CLangText lang_;
  // The host's callbacks: registered on the UI thread, called by the manager on the
  // device-call worker.
  configkit::HostCallbacks host_;
  std::string userName_;
  bool rebuildPending_ = false;
  COtherWndSlots slots_;
  CTreeView* tree_ = nullptr;
  // The page area when the page shown is larger than it: the page inside, scrolled.
  QScrollArea* scroller_ = nullptr;
  CPageFactory pages_;
  int currentType_ = 0;
  QTreeWidgetItem* networkItem_ = nullptr;
  QPointer<CLoadConfigDlg> progress_;
  IParamSource* testSource_ = nullptr;
  ITaskTarget* testTarget_ = nullptr;
  std::unique_ptr<CManagerTaskTarget> taskTarget_;
  configkit::CDeviceCallWaits waits_{*this};
  std::vector<std::pair<HostNotice, std::string>> notices_;
  // The page shown now, without making one.
  QWidget* CurrentPage() const;

  QTimer repaint_;
  int repaintRounds_ = 0;
  // The control's paint that the timer's repaint of its children brings does not start
  // it again (children without a background of their own repaint the control under them).
  bool ownRepaint_ = false;
  // Last: closed first, before what its calls use goes.
  DeviceCallQueue calls_{"configuration control calls"};
};

}  // namespace tavix::paramdesk
