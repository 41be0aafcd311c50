// The program's composition root: every window the main dialog owns is made here, the
// program's own.
#include "app/ProgramPanels.h"

#include <QCursor>
#include <QPointer>

#include "View/alarms/CAlarmConfigDlg.h"
#include "View/alarms/CAlarmLinkVideoDlg.h"
#include "View/alarms/CAlarmPlanDlg.h"
#include "View/alarms/IAlarmConfigHost.h"
#include "View/alarms/IAlarmOutputRules.h"
#include "View/decoders/CDecodeCardManageDlg.h"
#include "View/decoders/CNvdDecodeTourDlg.h"
#include "View/decoders/CNvdManageDlg.h"
#include "View/decoders/CNvdOperateDlg.h"
#include "View/decoders/CNvdTVOutDlg.h"
#include "View/decoders/CNvdTourDlg.h"
#include "View/decoders/CVORNManageDlg.h"
#include "View/devices/CDevManageDlgHost.h"
#include "View/devices/CDeviceDlg.h"
#include "View/devices/CLogQueryDlg.h"
#include "View/devices/DecoderDisplayMenus.h"
#include "View/devices/DeviceTreeTags.h"
#include "View/liveview/CAudioControlDlg.h"
#include "View/liveview/CColorDlg.h"
#include "View/liveview/CEmapDlg.h"
#include "View/liveview/CEmapManageDlg.h"
#include "View/liveview/CExtScrVideo.h"
#include "View/liveview/CExtScreenManageDlg.h"
#include "View/liveview/CExtScreens.h"
#include "View/liveview/CPTZ8OriDlg.h"
#include "View/liveview/CPTZDlg.h"
#include "View/liveview/CRightBar.h"
#include "View/liveview/CVideoDisplay.h"
#include "View/records/CDevQueryFileDlg.h"
#include "View/records/CDownLoadListDlg.h"
#include "View/records/CLocalRecordQueryDlg.h"
#include "View/records/CQueryLinkageRecordDlg.h"
#include "View/records/CRecordManageDlg.h"
#include "View/records/CTvrToAviDlg.h"
#include "View/schedules/CRecordPlanDlg.h"
#include "View/schedules/CSchemeDlg.h"
#include "View/schedules/CSchemeManageDlg.h"
#include "View/schedules/CTimeTemplateEditDlg.h"
#include "View/schedules/IRecordPlanHost.h"
#include "View/settings/CSystemConfigDlg.h"
#include "app/CAutoRunDlg.h"
#include "app/CBottomBar.h"
#include "app/CMainDlg.h"
#include "app/CUserManageDlg.h"
#include "app/CChannelAttrDlg.h"
#include "app/IShellCore.h"
#include "app/MainDlgWindowHosts.h"
#include "app/CPasswordModifyDlg.h"
#include "app/CProgressDlg.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/INvdManageCore.h"
#include "core/INvdOperateCore.h"
#include "core/IVornManageCore.h"
#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "core/schedules/SchemeRunState.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/NoticeTiming.h"
#include "ui/WindowUtils.h"

namespace tavix {

namespace {

// The decoder list editor's notices and refreshes go to the main window's hosts.
class NvdManageHost : public INvdManageHost {
 public:
  // Only a reference is kept and DevManageHost() is asked for again on each call, so the main
  // dialog must outlive this object. The nvdManage maker in MakeProgramPanels keeps it alive
  // through a shared pointer.
  explicit NvdManageHost(CMainDlg& main) : main_(main) {}
  void PopupNotice(const std::string& title, const std::string& text) override {
    main_.DevManageHost().PopupNotice(title, text);
  }
  void RefreshDecoderOperation() override { main_.DevManageHost().RefreshDecoderOperation(); }
  void RebuildDeviceTree() override { main_.DevManageHost().RebuildDeviceTree(); }

 private:
  CMainDlg& main_;
};

// The decoder operation window's notices, decoder logins and list editor are the main
// window's.
class NvdOperateHost : public INvdOperateHost {
 public:
  explicit NvdOperateHost(CMainDlg& main) : main_(main) {}
  void PopupNotice(const std::string& title, const std::string& text) override {
    // The interface carries only title and text; kind 0 and the shared timing constants are filled
    // in here. AlarmConfigHost, VornManageCore and RecordPlanNotices do the same, so a change to
    // the timing belongs in the constants.
    main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  }
  void QueueDecoderLogin(const NvdDeviceInfo& decoder) override {
    // Without an auto-run dialog the request is dropped silently, so a return from here does not
    // prove that a login was queued.
    if (CAutoRunDlg* autoRun = main_.AutoRun()) autoRun->QueueNvdLogin(decoder);
  }
  void ShowNvdManageDlg() override {
    // The editor opens through the bottom bar because the bar holds its maker. The pointer is null
    // when the bar's Create() failed, and the request then does nothing.
    if (main_.Panels().bottomBar) main_.Panels().bottomBar->ShowNvdManageDlg();
  }

 private:
  CMainDlg& main_;
};

// The alarm video dialog with the main window as its host (notices, login retries).
class MainAlarmVideoHost : public IAlarmVideoDlgHost {
 public:
  explicit MainAlarmVideoHost(CMainDlg& main) : main_(main) {}
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override {
    // Unlike the other adapters, this one passes the caller's kind and timing through unchanged.
    main_.PopupNotice(title, text, kind, appearMs, stayMs, disappearMs, spare);
  }
  void QueueDeviceLoginRetry(const DeviceInfo& device) override { main_.QueueDeviceLoginRetry(device); }
  bool PopupsAllowed() override { return platform::PopupsAllowed(); }
  // The live view's extended-screen submenus, over the alarm windows.
  void AppendExtScreenMenus(ui::MenuModel& menu, int window) override {
    if (CVideoDisplay* display = main_.VideoDisplay()) {
      // The call needs two more menus as arguments. They are locals that are not read afterwards;
      // what the caller gets back is in menu.
      ui::MenuModel current;
      ui::MenuModel all;
      display->AppendExtScreenMenu(menu, window, current, all, kAlarmWindowsSource);
    }
  }
  void OutputToExtScreen(int screen, int window) override {
    main_.OutputViewWindows(screen, window, kAlarmWindowsSource);
  }

 private:
  // The same value goes into building the submenus and into the output call. The two must agree,
  // or a choice made over an alarm window would be applied to another source's windows.
  static constexpr int kAlarmWindowsSource = 2;
  CMainDlg& main_;
};

// Holds the host in a base class of its own, because a member of ProgramAlarmVideoDlg would be
// constructed only after the dialog base that needs it.
struct AlarmVideoHostHolder {
  explicit AlarmVideoHostHolder(CMainDlg& main) : host(main) {}
  MainAlarmVideoHost host;
};

// Base classes are constructed in the order written here, so the holder must stay first: host then
// exists when CAlarmLinkVideoDlg receives it, and it is destroyed after that dialog. The order in
// the constructor's initializer list has no influence on this.
class ProgramAlarmVideoDlg : private AlarmVideoHostHolder, public CAlarmLinkVideoDlg {
 public:
  ProgramAlarmVideoDlg(CMainDlg& main, CClientCore& core, CClientConfig& config)
      : AlarmVideoHostHolder(main), CAlarmLinkVideoDlg(core, config, host, &main) {}
};

// The global alarm settings page's view of the alarm-linked video output rule.
class AlarmOutputRules : public IAlarmOutputRules {
 public:
  explicit AlarmOutputRules(CClientCore& core) : core_(core) {}
  AlarmVideoOutputRule GetOutput() override {
    AlarmVideoOutputRule rule;
    // GetOutput fills the three fields by reference; its result is not examined, so a field it
    // leaves untouched keeps the default of AlarmVideoOutputRule.
    core_.AlarmLinkVideoOutput().GetOutput(rule.kind, rule.deviceId, rule.display);
    return rule;
  }
  // An unchanged rule (-1) is not saved again; a rule stored but not saved (-2) fails.
  int SetOutput(const AlarmVideoOutputRule& rule) override {
    // Three outcomes are folded into two: -2 becomes -1, while 0 and -1 both become 0. A page that
    // saves the same rule twice therefore sees success both times.
    return core_.AlarmLinkVideoOutput().SetOutput(rule.kind, rule.deviceId, rule.display) == -2 ? -1 : 0;
  }
  int GetDevices(std::vector<NvdDeviceInfo>& out) override { return core_.ListDecoders(out); }
  int GetServers(std::vector<VornServerInfo>& out) override { return core_.ListVornServers(out); }

 private:
  CClientCore& core_;
};

// The alarm configuration's notices and name rule editor are the main window's.
class AlarmConfigHost : public IAlarmConfigHost {
 public:
  explicit AlarmConfigHost(CMainDlg& main) : main_(main) {}
  void PopupNotice(const std::string& title, const std::string& text) override {
    main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  }
  bool EditNameRule(std::string& rule, const std::array<int, 11>& enables) override {
    // The editor changes rule in place, and its bool result is handed back as it comes.
    return main_.SystemConfigHost().EditFileNameRule(rule, enables);
  }

 private:
  CMainDlg& main_;
};

// The decoder-server list dialog's view of the core and the main window.
class VornManageCore : public IVornManageCore {
 public:
  VornManageCore(CMainDlg& main, CClientCore& core, CClientConfig& config) : main_(main), core_(core), config_(config) {}
  UserInfo CurrentUser() override { return core_.CurrentUser(); }
  int ListUsers(std::vector<UserInfo>& out) override { return core_.ListUsers(out); }
  // Each call builds a separate list object owned by the caller, so edits to it do not touch the
  // list behind LiveServers(). Both folders are set to ProgramDir before the list is handed out.
  std::unique_ptr<CVornServerMgr> MakeServerList() override {
    auto list = std::make_unique<CVornServerMgr>();
    list->SetDataFolder(config_.ProgramDir);
    list->SetProgramFolder(config_.ProgramDir);
    return list;
  }
  CVornServerMgr& LiveServers() override { return core_.VornServers(); }
  int LoginVornServer(int id) override { return core_.LoginVornServer(id); }
  int LogoffVornServerRecord(const VornServerInfo& server) override { return core_.LogoffVornServer(server); }
  // The alarm output rule can refer to a decoder server by its id, so its removal is passed on to
  // the object that holds the rule.
  void OnServerRemoved(int id) override { core_.AlarmLinkVideoOutput().OnDecoderServerRemoved(id); }
  void RebuildDeviceTree() override {
    // The right bar is looked up at the time of the call and may be null when its creation failed;
    // then there is no tree to rebuild.
    if (main_.Panels().rightBar) main_.Panels().rightBar->Devices().RebuildTree();
  }
  void PopupNotice(const std::string& title, const std::string& text) override {
    main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  }
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo, int sourceDevice,
                   int sourceChannel, int destDevice, int destChannel, int64_t start, int64_t stop,
                   int64_t update) override {
    core_.WriteAppLog(logType, subType, info, otherInfo, sourceDevice, sourceChannel, destDevice, destChannel, start,
                      stop, update);
  }

 private:
  CMainDlg& main_;
  CClientCore& core_;
  CClientConfig& config_;
};

class RecordPlanNotices : public IRecordPlanHost {
 public:
  explicit RecordPlanNotices(CMainDlg& main) : main_(main) {}
  void PopupNotice(const std::string& title, const std::string& text) override {
    main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  }

 private:
  CMainDlg& main_;
};

// The panels of the right bar that the program has.
RightBarMakers MakeRightBarMakers(CMainDlg& main, CClientCore& core, CClientConfig& config,
                                  std::shared_ptr<CExtScreens*> extScreens) {
  // The lambdas below run later, when the bar makes its panels. They hold core and config by
  // reference and the main dialog by pointer, so those three must outlive the bar.
  RightBarMakers makers;
  CMainDlg* owner = &main;
  // Reads the selection anew on each call, so the colour panel follows the user's choice of
  // window. -1 stands for no video display.
  auto selected = [owner] {
    CVideoDisplay* display = owner->VideoDisplay();
    return display ? display->Grid().GetSelectedWindow() : -1;
  };
  makers.colour = [&core, &config, selected](QWidget* parent) -> std::unique_ptr<IColorDlg> {
    return std::make_unique<CColorDlg>(core, config, selected, parent);
  };
  makers.audio = [&core, &config](QWidget* parent) -> std::unique_ptr<IAudioControlDlg> {
    return std::make_unique<CAudioControlDlg>(core, config, nullptr, parent);
  };
  // The PTZ panel and pad steer the selected window's camera through the main dialog's
  // ordered device calls.
  auto expand = [owner](int panel, int flag) {
    // The bar is fetched on each call instead of being captured, because it does not exist yet
    // when the makers are built. A request that comes before the main dialog holds the bar is
    // ignored.
    if (IRightBar* bar = owner->Panels().rightBar.get()) bar->ExpandPanel(panel, flag);
  };
  makers.ptz = [&core, &config, owner, expand](QWidget* parent) -> std::unique_ptr<IPTZDlg> {
    // The panel's constructor takes the video display by reference, so the display must exist
    // before the bar is made. A null result tells the bar that the panel could not be made.
    if (!owner->VideoDisplay()) return nullptr;
    auto ptz = std::make_unique<CPTZDlg>(core, config, *owner->VideoDisplay(), owner->DeviceCalls(), parent);
    if (!ptz->Create()) return nullptr;
    // The handler is set only after Create() has succeeded, so the panel cannot ask for expansion
    // through it during Create(). The pad below follows the same order.
    ptz->SetExpandHandler(expand);
    return ptz;
  };
  makers.ptzPad = [&core, &config, owner, expand](QWidget* parent) -> std::unique_ptr<IPTZ8OriDlg> {
    if (!owner->VideoDisplay()) return nullptr;
    auto pad = std::make_unique<CPTZ8OriDlg>(core, config, *owner->VideoDisplay(), owner->DeviceCalls(), parent);
    if (!pad->Create()) return nullptr;
    pad->SetExpandHandler(expand);
    return pad;
  };
  makers.devices = [&core, &config, owner, expand, extScreens](QWidget* parent) -> std::unique_ptr<IDeviceDlg> {
    auto tree = std::make_unique<CDeviceDlg>(core, config, owner->TreeHost(), parent);
    CDeviceDlg::Hooks hooks;
    hooks.expandPanel = expand;
    // A decoder display's menu: its calls to the decoder go through the panel's ordered
    // worker; a rename refreshes the display names of the decoder's node.
    CDeviceDlg* panel = tree.get();
    hooks.showDisplayMenu = [&core, panel](intptr_t packed) {
      int decoderId = 0, display = -1;
      // The tree node carries its ids packed in one value. If they do not name a decoder display,
      // -1 is returned and no menu is shown.
      if (devtree::GetDisplayFromItem(devtree::UnpackItemValues(packed), decoderId, display) != 0) return -1;
      decodermenu::DecoderMenuContext context = decodermenu::MakeContext(core, core.Decoders());
      context.run = [panel](std::function<void()> job) {
        // The job is wrapped to return 0 because the worker expects an int. The completion handler
        // is empty, so the outcome of a menu command is not reported through this route.
        panel->Worker().Post(
            [job] {
              job();
              return 0;
            },
            panel, [](int) {});
      };
      // The decoder id is captured by value, since the rename callback may run after this
      // function's locals are gone.
      return decodermenu::ShowDisplayMenu(context, decoderId, display, QCursor::pos(), panel,
                                          [panel, decoderId] { panel->RenameDisplays(decoderId, 1); });
    };
    // A screen's menu: what it outputs, the store's projects and tasks; the choice runs on
    // the screen's video window.
    hooks.showExtScreenMenu = [&core, extScreens, panel](int screen) {
      // The slot is shared with MakeProgramPanels, which creates the screens after the right bar.
      // Reading through it at menu time picks up the later value; a plain pointer copied at this
      // point would stay null.
      CExtScreens* screens = *extScreens;
      // A negative index or a slot not filled yet gives no video window. The menu is still shown,
      // with the flag below telling it so.
      CExtScrVideo* video = screens && screen >= 0 ? screens->GetExtScreenVideo(screen) : nullptr;
      decodermenu::ExtScreenMenuState state;
      if (video) {
        state.state = video->GetOutputState();
        // The record is looked up by the window's own screen index. Without a record both names
        // stay empty in the menu state.
        if (const ExtScreenRecord* record = core.ExtScreens().Screen(video->ScreenIndex())) {
          state.projectName = record->project.name;
          state.taskName = record->task.name;
        }
      }
      std::vector<MonitorTask> tasks;
      core.MonitorSchemes().GetTasks("", tasks);
      // Only the names go into the menu state. The chosen task or project is fetched again by name
      // in the callback, so the callback does not depend on these local lists.
      for (const MonitorTask& task : tasks) state.tasks.push_back(task.name);
      std::vector<MonitorProject> projects;
      core.MonitorSchemes().GetProjects("", projects);
      for (const MonitorProject& project : projects) state.projects.push_back(project.name);
      return decodermenu::ShowExtScreenMenu(
          state, video != nullptr, QCursor::pos(), panel,
          [&core, video, screen](const decodermenu::ExtScreenCommand& c) {
            using decodermenu::ExtScreenAction;
            // video and screen were captured when the menu opened, so a command acts on the screen
            // that was clicked, whatever the tree selects by then.
            switch (c.action) {
              case ExtScreenAction::Recognize:
                // Only the chosen screen's monitor shows its number.
                core.ExtScreens().GetExtScreenConfig().ShowMonitorNumbers(screen);
                break;
              case ExtScreenAction::StopOutput:
                video->StopOutput();
                break;
              case ExtScreenAction::TogglePause:
                video->TogglePause();
                break;
              case ExtScreenAction::StartProject: {
                std::vector<MonitorProject> found;
                core.MonitorSchemes().GetProjects(c.name, found);
                // The project may have been removed or renamed while the menu was open; an empty
                // result leaves the output as it is. If several match, the first is used.
                if (!found.empty()) video->OutputProject(found.front());
                break;
              }
              case ExtScreenAction::OutputTask: {
                std::vector<MonitorTask> found;
                core.MonitorSchemes().GetTasks(c.name, found);
                // The same rule as for projects: no match changes nothing, and the first of
                // several wins.
                if (!found.empty()) video->OutputTask(found.front());
                break;
              }
              case ExtScreenAction::None:
                break;
            }
          });
    };
    // The hooks go in before Create(), so anything the panel does while it is being built already
    // finds them.
    tree->SetHooks(std::move(hooks));
    if (!tree->Create()) return nullptr;
    return tree;
  };
  // The scheme panel; its manager is not built yet.
  auto schemeHost = std::make_shared<MainDlgSchemePanelHost>(main);
  // The panel gets the host by reference only. The shared pointer captured here keeps the host
  // alive, so this maker has to exist as long as the panel does.
  makers.scheme = [&core, &config, owner, schemeHost](QWidget* parent) -> std::unique_ptr<ISchemeDlg> {
    auto scheme = std::make_unique<CSchemeDlg>(core, config, *schemeHost, parent,
                                               [&core] { return core.SdkWaitTime(); });
    // The manager window is made on request, not along with the panel. It receives the
    // process-wide run state, so a second manager works on the same state as the first.
    scheme->SetManageMaker([&core, &config, owner](QWidget* managerParent) -> ISchemeManageDlg* {
      auto* dialog = new CSchemeManageDlg(core, config, ProcessSchemeRunState(), managerParent);
      dialog->SetNoticeSink([owner](const std::string& title, const std::string& text) {
        owner->PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
      });
      return dialog;
    });
    if (!scheme->Create()) return nullptr;
    return scheme;
  };
  // Goes through the interface, so the bar can have the panel apply the user's settings without
  // knowing the concrete class.
  makers.refreshScheme = [](ISchemeDlg& scheme) { scheme.ApplyUserSettings(); };
  return makers;
}


}  // namespace

// The entry for callers that hold only a pointer. Without a main dialog the result is a
// ShellPanels with nothing in it, so the caller must check the panels before using them.
ShellPanels ProgramPanelsFor(CMainDlg* main, CClientCore& core, CClientConfig& config) {
  if (!main) {
    TAVIX_LOG_ERROR("the program's windows need the main dialog");
    return {};
  }
  return MakeProgramPanels(*main, core, config);
}

// Builds the windows in a fixed order: right bar, bottom bar, alarm video, the small dialogs, and
// last the extended screens. A bar or alarm window whose Create() fails stays null in the result
// while the rest is still built, so users of Panels() test those pointers. Most pop-ups are not
// built here; the bottom bar receives makers for them and runs these later. What a maker needs
// beyond core, config and the main dialog is held in a shared pointer inside its closure.
ShellPanels MakeProgramPanels(CMainDlg& main, CClientCore& core, CClientConfig& config) {
  ShellPanels panels;
  CMainDlg* owner = &main;
  // An empty slot that both this function and the device tree's menu hook hold. It is filled near
  // the end, once the extended screens exist.
  auto extScreens = std::make_shared<CExtScreens*>(nullptr);

  // The right bar; a panel it cannot make fails the start.
  MenuPanelRoutes routes;
  routes.mainCommand = [owner](uint32_t command) { return owner->OnMenuCommand(command); };
  // The alarm video window is created further down, so the route asks the main dialog for it on
  // each call. Until it is there, the answer is that it is not in use.
  routes.alarmVideoInUse = [owner] {
    const ShellPanels& made = owner->Panels();
    return made.alarmVideo && made.alarmVideo->InUse();
  };
  auto right = std::make_unique<CRightBar>(core, config, MakeRightBarMakers(main, core, config, extScreens), routes,
                                           &main);
  // On failure the local unique_ptr destroys the bar at the end of this function, and rightBar
  // stays null as the sign of failure.
  if (right->Create()) panels.rightBar = std::move(right);

  // The bottom bar with its window actions, its password command, its pages and dialogs.
  auto bottom = std::make_unique<CBottomBar>(
      main, core, config, &main, [owner](uint32_t command) { owner->OnMenuCommand(command); },
      [owner](const std::string& title) { return owner->RunExitPrompt(title, false); });
  CBottomBar::EmapMakers emap;
  // The widget offered by the bar is ignored and the main dialog becomes the parent. The window
  // thus belongs to the main dialog and not to the bar.
  emap.page = [&core, &config, owner](QWidget*) -> CEmapDlg* {
    auto* page = new CEmapDlg(core, config, owner->EmapHost(), owner);
    if (page->Create()) return page;
    // Deleted at once, because a page that failed to build would otherwise remain a child of the
    // main dialog until the program ends.
    delete page;
    return nullptr;
  };
  emap.manage = [&core, &config, owner](CEmapDlg* page, QWidget*) -> CEmapManageDlg* {
    // The manager is tied to the page passed in, so that page has to exist before the manager is
    // made.
    auto* dialog = new CEmapManageDlg(core, config, owner->EmapHost(), page, owner);
    if (dialog->Create()) return dialog;
    delete dialog;
    return nullptr;
  };
  bottom->SetEmapMakers(std::move(emap));
  bottom->SetAlarmRecordsView(&core);
  // The record management window with its five pages, the general settings, the log query
  // and the user management; the windows are the main dialog's, as its other pop-ups are.
  CBottomBar::WindowMakers windows;
  windows.recordManage = [&core, &config, owner](QWidget*) -> CRecordManageDlg* {
    // host is a reference, so the page makers below capture the object that RecordHost() returns
    // and not this local name. They stay usable after this maker has returned, as long as that
    // object lives.
    IRecordPagesHost& host = owner->RecordHost();
    RecordPageMakers pages;
    pages.device = [&core, &config, &host](QWidget* tab, IRecordManage& container) -> IRecordPage* {
      return new CDevQueryFileDlg(core, config, host, container, tab);
    };
    pages.linkage = [&core, &config, &host](QWidget* tab, IRecordManage& container) -> IRecordPage* {
      return new CQueryLinkageRecordDlg(core, config, host, container, tab);
    };
    pages.local = [&core, &config, &host](QWidget* tab, IRecordManage& container) -> IRecordPage* {
      return new CLocalRecordQueryDlg(core, config, host, container, tab);
    };
    // The download list takes neither the settings nor the container, unlike the three query pages
    // above.
    pages.download = [&core, &host](QWidget* tab, IRecordManage&) -> IRecordPage* {
      return new CDownLoadListDlg(core, host, tab);
    };
    // The conversion page is given the core's download queue instead of a queue of its own, so it
    // shares that queue with its other users.
    pages.conversion = [&core](QWidget* tab, IRecordManage&) -> IRecordPage* {
      return new CTvrToAviDlg(core.DownloadQueue(), tab);
    };
    return new CRecordManageDlg(core, config, host, std::move(pages), owner);
  };
  windows.systemConfig = [&core, &config, owner](QWidget*) -> CSystemConfigDlg* {
    return new CSystemConfigDlg(core, core.MonitorSchemes(), config, owner->SystemConfigHost(), owner);
  };
  windows.logQuery = [&core, &config, owner](QWidget*) -> CLogQueryDlg* {
    return new CLogQueryDlg(core.LogDb(), core.Users(), config, nullptr, owner);
  };
  windows.userManage = [&config, owner](QWidget*) -> CUserManageDlg* {
    return new CUserManageDlg(owner->ShellCore(), config, owner);
  };
  // The record plan dialog's notices go to the main window's queue.
  auto planNotices = std::make_shared<RecordPlanNotices>(main);
  // The dialog receives a raw pointer to the notices object. The closure's shared pointer owns it,
  // so the maker must be kept for as long as a dialog made by it is open.
  windows.recordPlan = [&core, &config, planNotices](QWidget* bar) -> CRecordPlanDlg* {
    return new CRecordPlanDlg(core, config, bar, planNotices.get());
  };
  // The alarm record plan dialog edits the time templates of the record schedule.
  windows.alarmPlan = [&core, &config](QWidget* bar) -> CAlarmPlanDlg* {
    // The template editor is made by a nested maker, one per request and owned by whoever asked
    // for it. It works on the core's own record schedule, so its changes are made in that schedule
    // and not in a copy.
    return new CAlarmPlanDlg(core, config, bar, [&core, &config](QWidget* holder) {
      return std::make_unique<CTimeTemplateEditDlg>(core.RecordSchedule(), config, holder);
    });
  };
  auto outputRules = std::make_shared<AlarmOutputRules>(core);
  auto alarmHost = std::make_shared<AlarmConfigHost>(main);
  // Both helpers are shared by the dialogs this maker creates. The rules go in by reference and
  // the host as a raw pointer, so neither passes into a dialog's ownership.
  windows.alarmConfig = [&core, &config, outputRules, alarmHost](QWidget* bar) -> CAlarmConfigDlg* {
    return new CAlarmConfigDlg(core, *outputRules, config, bar, alarmHost.get());
  };
  windows.decodeCardManage = [&core, &config](QWidget* bar) -> CDecodeCardManageDlg* {
    return new CDecodeCardManageDlg(core, config, bar);
  };
  // The decoder-server list dialog, the main window's as the other pop-ups.
  auto vornCore = std::make_shared<VornManageCore>(main, core, config);
  // Passes the adapter by reference. It is captured by value as a shared pointer, which keeps it
  // alive after MakeProgramPanels has returned.
  windows.vornManage = [&config, owner, vornCore](QWidget*) -> CVORNManageDlg* {
    return new CVORNManageDlg(*vornCore, config, owner);
  };
  // The decoder list editor tells the main window as the device list editor does.
  auto nvdView = std::shared_ptr<INvdManageCore>(core.MakeNvdManageView());
  auto nvdHost = std::make_shared<NvdManageHost>(*owner);
  // The view from the core and the notice host are created once and reused if the editor is made
  // again; only the dialog itself is new.
  windows.nvdManage = [&config, owner, nvdView, nvdHost](QWidget*) -> CNvdManageDlg* {
    return new CNvdManageDlg(*nvdView, config, *nvdHost, owner);
  };
  // The decoder operation window, the main dialog's for the whole run, with its pages.
  auto operateView = std::shared_ptr<INvdOperateCore>(core.MakeNvdOperateView());
  auto operateHost = std::make_shared<NvdOperateHost>(*owner);
  // The page makers are assembled anew on each run because they are moved into the window. The
  // view and the host stay in this closure and are only lent to the window by reference.
  windows.nvdOperate = [&core, &config, owner, operateView, operateHost](QWidget*) -> CNvdOperateDlg* {
    NvdOperatePageMakers pages;
    pages.tour = [&core, &config](QWidget* area) -> INvdOperatePage* {
      return new CNvdTourDlg(core.Decoders(), core, config, area);
    };
    pages.decodeTour = [&core, &config](QWidget* area) -> INvdOperatePage* {
      return new CNvdDecodeTourDlg(core.Decoders(), core, config, area);
    };
    pages.tvOut = [&core, &config](QWidget* area) -> INvdOperatePage* {
      return new CNvdTVOutDlg(core.Decoders(), core, config, area);
    };
    return new CNvdOperateDlg(*operateView, config, *operateHost, std::move(pages), owner);
  };
  // The makers are handed over before Create() below, so the bar has them from the start of its
  // own construction of controls.
  bottom->SetWindowMakers(std::move(windows));
  bottom->SetExtScreenManageMaker([&core, &config, owner](QWidget*) -> CExtScreenManageDlg* {
    return new CExtScreenManageDlg(core.ExtScreens(), config, owner);
  });
  if (bottom->Create()) {
    // The bar starts hidden; showing it is left to the main dialog. The alarm video window below
    // is treated alike.
    bottom->hide();
    panels.bottomBar = std::move(bottom);
  } else {
    TAVIX_LOG_ERROR("the bottom bar could not be made");
  }

  // The dialog carries its own host through AlarmVideoHostHolder, so no shared pointer is needed
  // here as it is for the makers.
  auto alarmVideo = std::make_unique<ProgramAlarmVideoDlg>(main, core, config);
  if (alarmVideo->Create()) {
    alarmVideo->hide();
    // The output's calls to decoders run on the alarm video window's queue.
    core.AlarmLinkVideoOutput().SetRunner(alarmVideo->OutputRunner());
    // Moving the unique_ptr hands over ownership without moving the dialog, so the runner
    // registered above still refers to the same window. If Create() had failed, the runner would
    // not have been set at all.
    panels.alarmVideo = std::move(alarmVideo);
  } else {
    TAVIX_LOG_ERROR("the alarm video dialog could not be made");
  }
  // These three dialogs have no Create() step that could fail, so their pointers are set
  // unconditionally, unlike those of the bars.
  panels.channelAttr = std::make_unique<CChannelAttrDlg>(&main);
  panels.progress = std::make_unique<CProgressDlg>(config, &main, &main);
  panels.passwordModify = std::make_unique<CPasswordModifyDlg>(config, &core.Users(), &main);
  const ExtScreenStores stores{core.ExtScreens(), core.PlayPorts(), core.RecordList(), core.MonitorSchemes()};
  // The video display is read once here, while the panel makers above ask the main dialog again
  // when they run. It must therefore already be set when this function is called.
  auto screens = std::make_unique<CExtScreens>(core, stores, config, main.VideoDisplay(), &main);
  *extScreens = screens.get();
  // The shared slot keeps the raw address taken before this move. The address stays right because
  // only the ownership changes, and it is valid until the panel itself is destroyed.
  panels.extScreens = std::move(screens);
  return panels;
}

}  // namespace tavix
