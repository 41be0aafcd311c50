// The program's stand-ins for the main dialog's windows that later work builds. The right
// bar stand-in shows the right bar's skin background with nothing inside; the bottom bar
// stand-in shows the bottom bar's skin with its buttons, whose clicks do nothing yet. The
// channel attribute, progress and password windows are the real ones; every other stand-in
// has no window and does nothing.
#include "app/ShellStandIns.h"

#include <QCursor>
#include <QPointer>
#include <QResizeEvent>

#include "app/BarLook.h"
#include "app/CBottomBarDlg.h"
#include "app/CMainDlg.h"
#include "app/ChannelAttrDialog.h"
#include "app/PasswordModifyDialog.h"
#include "app/ProgressDialog.h"
#include "View/devices/CDeviceDlg.h"
#include "View/devices/CLogQueryDlg.h"
#include "View/records/CDevQueryFileDlg.h"
#include "View/records/CDownLoadListDlg.h"
#include "View/records/CLocalRecordQueryDlg.h"
#include "View/records/CQueryLinkageRecordDlg.h"
#include "View/records/CRecordManageDlg.h"
#include "View/records/CTvrToAviDlg.h"
#include "config/dialogs/CSystemConfigDlg.h"
#include "View/devices/DecoderDisplayMenus.h"
#include "View/devices/DeviceTreeTags.h"
#include "View/liveview/CAudioControlDlg.h"
#include "View/liveview/CColorDlg.h"
#include "View/liveview/CExtScreenManageDlg.h"
#include "View/liveview/CExtScrVideo.h"
#include "View/liveview/CExtScreens.h"
#include "View/liveview/CPTZ8OriDlg.h"
#include "View/liveview/CPTZDlg.h"
#include "View/liveview/CEmapDlg.h"
#include "View/liveview/CEmapManageDlg.h"
#include "View/liveview/CRightBar.h"
#include "View/liveview/RightBarStandIns.h"
#include "View/liveview/CVideoDisplay.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/MessageBox.h"
#include "ui/CBottomBarSkin.h"
#include "ui/CLoadBmp.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/ResizeLayout.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

namespace {

// A skin of pictures only: no controls.
class BackgroundSkin : public CLoadBmp {
 public:
  void Load() override {}
};

// Stand-in: the right bar's background ("right_config.ini"), no panels.
class RightBarWindow : public CSkinDialog {
 public:
  RightBarWindow(const CClientConfig& config, QWidget* parent) : CSkinDialog({}, parent) {
    // With a parent, Qt::Widget makes this an embedded child instead of a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("IRightBar"));
    BindSkin(skin_, PicturesOf(config.RightBarLook), 0, config.LogoPath);
    // A child hidden explicitly stays hidden when its parent is shown; the bar appears only once
    // something shows it.
    hide();
  }

 private:
  BackgroundSkin skin_;
};

// Stand-in: the bottom bar's skin and buttons ("bottom_config.ini"); clicks do nothing yet.
class BottomBarWindow : public CSkinDialog {
 public:
  BottomBarWindow(const CClientConfig& config, QWidget* parent) : CSkinDialog({}, parent) {
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("CBottomBar"));
    // A copy, so the two colours taken from the title bar below do not change the configuration.
    SkinMainSettings settings = PicturesOf(config.BottomBarLook);
    settings.Ctl_BackColor = config.TitleBarLook.Ctl_BackColor;
    settings.Ctl_TextColor = config.TitleBarLook.Ctl_TextColor;
    BindSkin(skin_, settings, 0, config.LogoPath);
    skin_.SetCornerSize("800,60");
    // The size the skin was drawn for. It is kept as the base that resizeEvent hands over together
    // with the current size.
    const CPoint size = CLoadBmp::ParsePosition(config.BottomBarLook.MainWindow_Size);
    layout_.baseWidth = size.x;
    layout_.baseHeight = size.y;
    // Controls right of the stretched column follow the right edge (their pictures move
    // with it); the rest keep their place.
    const int stretchColumn = skin_.SplitPoint().x;
    // Runs after BindSkin because findChildren sees only widgets that already exist. Direct
    // children are enough: anything nested moves with its own parent.
    for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // A control counts as right when its left edge is on or past the stretched column. With the
      // column at 400, one starting at 400 is right and one at 399 is not. A control with an empty
      // geometry is never right, whatever its position. The choice swaps the third and fourth
      // layout values: 0, 1 for a right control, 1, 0 for the others.
      const bool right = !control->geometry().isEmpty() && control->geometry().left() >= stretchColumn;
      AddResizeItemByWnd(this, control, 1, 0, right ? 0 : 1, right ? 1 : 0, 0, 0, layout_.items);
    }
    hide();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    CSkinDialog::resizeEvent(event);
    // The base size and the current size go in together on each resize, so no previous size has to
    // be remembered here.
    ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
    update();
  }

 private:
  CWndResizeInfo layout_;
  CBottomBarSkin skin_;
};

// A right bar for a parent that is not the main dialog. The interface hands out its panels by
// reference, so an object must stand behind each getter; the inert members fill that role and live
// as long as the bar.
class StandInRightBar : public IRightBar {
 public:
  StandInRightBar(const CClientConfig& config, QWidget* parent) : window_(new RightBarWindow(config, parent)) {}
  // If the parent was destroyed first, the QPointer is already null and the delete does nothing.
  // Otherwise deleting the window also removes it from its parent, so it is not deleted twice.
  ~StandInRightBar() override { delete window_.data(); }
  QWidget* Window() override { return window_; }
  void Refresh() override {}
  void ExpandPanel(int) override {}
  IPTZDlg& Ptz() override { return ptz_; }
  IPTZ8OriDlg& PtzPad() override { return pad_; }
  IColorDlg& Colour() override { return colour_; }
  IAudioControlDlg& Audio() override { return audio_; }
  ISchemeDlg& Scheme() override { return scheme_; }
  IMenuManageSettingDlg& MenuManage() override { return menuManage_; }
  IDeviceDlg& Devices() override { return devices_; }

 private:
  QPointer<RightBarWindow> window_;  // owned; null once its parent deleted it
  InertPtz ptz_;
  InertPtzPad pad_;
  InertColour colour_;
  InertAudio audio_;
  InertScheme scheme_;
  InertMenuManage menuManage_;
  InertDevices devices_;
};

// The bottom bar used when the real one is absent or could not be created. Its page receivers are
// null, so messages meant for those pages are not re-posted.
class StandInBottomBar : public CBottomBar {
 public:
  // The title is translated once, here; a later change of language does not reach it.
  StandInBottomBar(const CClientConfig& config, QWidget* parent)
      : window_(new BottomBarWindow(config, parent)), title_(CSkinDialog::Tr(config.RecordManage.Title.Text)) {}
  ~StandInBottomBar() override { delete window_.data(); }
  QWidget* Window() override { return window_; }
  void ApplyRights() override {}
  void ShowNvdManageDlg() override {}
  void ShowNvdOperateDlg() override {}
  void ShowVORNManageDlg() override {}
  void ShowDecodeCardManageDlg() override {}
  void ShowAlarmPlanDlg() override {}
  void ShowAlarmConfigDlg() override {}
  void ShowRecordPlanDlg() override {}
  void ShowEmapManageDlg() override {}
  void ShowLogQueryDlg() override {}
  void ShowUserManageDlg() override {}
  void ShowExtScreenManageDlg() override {}
  void ShowSystemConfigDlg() override {}
  void ShowAlarmRecordDlg() override {}
  void ShowRecordManage(int) override {}
  void ShowEmapPage() override {}
  void ShowDecoderPage(bool) override {}
  QObject* DecoderPage() override { return nullptr; }
  QObject* EmapPage() override { return nullptr; }
  QObject* RecordManager() override { return nullptr; }
  void FlashAlarmItem(int, int, int) override {}
  void ReleaseMap() override {}
  void ReloadMap() override {}
  void DropOnDecoderPage(intptr_t, intptr_t) override {}
  void ShowNoDecoder() override {}
  std::string RecordManageTitle() override { return title_; }
  void ClosePopups() override {}
  std::string HelpPageOf(QWidget*) override { return {}; }

 private:
  QPointer<BottomBarWindow> window_;  // owned; null once its parent deleted it
  std::string title_;
};

// InUse is false, which keeps alarm-linked video in the main grid, so nothing is lost by OnAlarm
// doing nothing.
class StandInAlarmVideo : public CAlarmLinkVideoDlg {
 public:
  QWidget* Window() override { return nullptr; }
  bool InUse() override { return false; }
  void OnAlarm(const AlarmLinkAction&) override {}
  void ShowAgain() override {}
  void Close() override {}
};

// Used when the parent is not the main dialog: it lists no screens and ignores each request.
class StandInExtScreens : public IExtScreens {
 public:
  void CreateExtScreens() override {}
  void DestroyExtScreens() override {}
  void StopAllExtScreens() override {}
  void RefreshExtScreens() override {}
  void SetExtScreensModal(bool) override {}
  std::vector<std::string> ScreenNames() override { return {}; }
  void OutputViewWindows(int, int, int) override {}
};

// The panels of the right bar that the program has.
RightBarMakers MakeRightBarMakers(CMainDlg& main, CClientCore& core, CClientConfig& config) {
  // The makers are only stored here and can run after this function has returned, so the core, the
  // configuration and the main dialog must outlive them. Capturing the reference parameters by
  // reference is sound: the captures refer to the caller's objects, not to this function's frame.
  RightBarMakers makers;
  CMainDlg* owner = &main;
  // Asks the main dialog on each call, so the colour panel gets the window selected at that
  // moment; -1 when there is no video display.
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
    // The bar is looked up when a panel asks, not when the maker is built: a bar still under
    // construction is not yet among the main dialog's panels. The cast is needed for the
    // two-argument ExpandPanel, which the interface does not have. With no bar, or one of another
    // type, the request is dropped.
    if (auto* bar = dynamic_cast<CRightBar*>(owner->Panels().rightBar.get())) bar->ExpandPanel(panel, flag);
  };
  makers.ptz = [&core, &config, owner, expand](QWidget* parent) -> std::unique_ptr<IPTZDlg> {
    // The panel takes the video display by reference, so it cannot be built without one. The main
    // dialog must have its display before this maker runs.
    if (!owner->VideoDisplay()) return nullptr;
    auto ptz = std::make_unique<CPTZDlg>(core, config, *owner->VideoDisplay(), owner->DeviceCalls(), parent);
    // A panel whose Create fails is destroyed by its unique_ptr on this return, and the bar gets
    // null in its place.
    if (!ptz->Create()) return nullptr;
    ptz->SetExpandHandler(expand);
    return ptz;
  };
  makers.ptzPad = [&core, &config, owner, expand](QWidget* parent) -> std::unique_ptr<IPTZ8OriDlg> {
    // The same precondition as for the PTZ panel: no display, no pad.
    if (!owner->VideoDisplay()) return nullptr;
    auto pad = std::make_unique<CPTZ8OriDlg>(core, config, *owner->VideoDisplay(), owner->DeviceCalls(), parent);
    if (!pad->Create()) return nullptr;
    pad->SetExpandHandler(expand);
    return pad;
  };
  makers.devices = [&core, &config, owner](QWidget* parent) -> std::unique_ptr<IDeviceDlg> {
    auto tree = std::make_unique<CDeviceDlg>(core, config, owner->TreeHost(), parent);
    CDeviceDlg::Hooks hooks;
    hooks.expandPanel = [owner](int panel, int flag) {
      if (auto* bar = dynamic_cast<CRightBar*>(owner->Panels().rightBar.get())) bar->ExpandPanel(panel, flag);
    };
    // A decoder display's menu: its calls to the decoder go through the panel's ordered
    // worker; a rename refreshes the display names of the decoder's node.
    CDeviceDlg* panel = tree.get();
    // The panel keeps this hook itself, so a bare pointer back to it is enough. Its address stays
    // the same when the unique_ptr is returned from the maker.
    hooks.showDisplayMenu = [&core, panel](intptr_t packed) {
      int decoderId = 0, display = -1;
      // An item that does not resolve to a decoder display ends here with -1, before a menu is
      // made.
      if (devtree::GetDisplayFromItem(devtree::UnpackItemValues(packed), decoderId, display) != 0) return -1;
      decodermenu::DecoderMenuContext context = decodermenu::MakeContext(core, core.Decoders());
      // The job is copied into the posted function, because the menu's own std::function may be
      // gone by the time the worker runs it. The fixed 0 and the empty function after it mean that
      // no outcome is reported back through this route.
      context.run = [panel](std::function<void()> job) {
        panel->Worker().Post(
            [job] {
              job();
              return 0;
            },
            panel, [](int) {});
      };
      // The rename callback holds copies of the panel pointer and the decoder id, so it does not
      // depend on this hook's local variables.
      return decodermenu::ShowDisplayMenu(context, decoderId, display, QCursor::pos(), panel,
                                          [panel, decoderId] { panel->RenameDisplays(decoderId, 1); });
    };
    // A screen's menu: what it outputs, the store's projects and tasks; the choice runs on
    // the screen's video window.
    hooks.showExtScreenMenu = [&core, owner, panel](int screen) {
      // The cast gives null when the screens are the inert kind or have not been made yet.
      auto* screens = dynamic_cast<CExtScreens*>(owner->Panels().extScreens.get());
      // Null without real screens or for a negative index. The menu is still shown then, with the
      // state left at its defaults.
      CExtScrVideo* video = screens && screen >= 0 ? screens->GetExtScreenVideo(screen) : nullptr;
      decodermenu::ExtScreenMenuState state;
      if (video) {
        state.state = video->GetOutputState();
        // The record is found by the index the video window reports, not by the hook's argument.
        // Without a record the project and task names keep their defaults.
        if (const ExtScreenRecord* record = core.ExtScreens().Screen(video->ScreenIndex())) {
          state.projectName = record->project.name;
          state.taskName = record->task.name;
        }
      }
      std::vector<MonitorTask> tasks;
      core.MonitorSchemes().GetTasks("", tasks);
      // Only the names go into the menu state. The chosen task or project is fetched again by name
      // when the command runs, so these lists need not outlive the menu.
      for (const MonitorTask& task : tasks) state.tasks.push_back(task.name);
      std::vector<MonitorProject> projects;
      core.MonitorSchemes().GetProjects("", projects);
      for (const MonitorProject& project : projects) state.projects.push_back(project.name);
      // The second argument tells the menu whether there is a video window. Each action except
      // Recognize and None goes through that pointer, so those actions must be chosen only when
      // the argument is true.
      return decodermenu::ShowExtScreenMenu(
          state, video != nullptr, QCursor::pos(), panel, [&core, video](const decodermenu::ExtScreenCommand& c) {
            using decodermenu::ExtScreenAction;
            switch (c.action) {
              case ExtScreenAction::Recognize:
                // Goes to the screen configuration in the core, so this action works without a
                // video window.
                core.ExtScreens().GetExtScreenConfig().ShowMonitorNumbers(-1);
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
                // If the store no longer returns a project for the name, nothing is output; if it
                // returns several, the first one is taken.
                if (!found.empty()) video->OutputProject(found.front());
                break;
              }
              case ExtScreenAction::OutputTask: {
                std::vector<MonitorTask> found;
                core.MonitorSchemes().GetTasks(c.name, found);
                // As for projects: an empty result leaves the screen as it is.
                if (!found.empty()) video->OutputTask(found.front());
                break;
              }
              case ExtScreenAction::None:
                break;
            }
          });
    };
    // Set before Create, so the hooks are in place for anything that creating the tree sets off.
    tree->SetHooks(std::move(hooks));
    if (!tree->Create()) return nullptr;
    return tree;
  };
  return makers;
}

}  // namespace

ShellPanels MakeStandInPanels(QWidget* parent, CClientCore& core, CClientConfig& config) {
  ShellPanels panels;
  // Null for a parent of another type and also for no parent at all.
  auto* main = dynamic_cast<CMainDlg*>(parent);
  if (main) {
    // The real right bar under the main dialog; a panel it cannot make fails the start.
    MenuPanelRoutes routes;
    routes.mainCommand = [main](uint32_t command) { return main->OnMenuCommand(command); };
    // Asked through the main dialog at call time, because the set built here is a local that is
    // handed over only on return. The null check covers calls made before the alarm video exists.
    routes.alarmVideoInUse = [main] {
      const ShellPanels& made = main->Panels();
      return made.alarmVideo && made.alarmVideo->InUse();
    };
    auto bar = std::make_unique<CRightBar>(core, config, MakeRightBarMakers(*main, core, config), routes, parent);
    if (bar->Create()) panels.rightBar = std::move(bar);
  } else {
    panels.rightBar = std::make_unique<StandInRightBar>(config, parent);
  }
  // The real bottom bar under the main dialog (its window actions and password command).
  if (main) {
    auto bottom = std::make_unique<CBottomBarDlg>(
        *main, core, config, parent, [main](uint32_t command) { main->OnMenuCommand(command); },
        [main](const std::string& title) { return main->RunExitPrompt(title, false); });
    CBottomBarDlg::EmapMakers emap;
    // The maker hands out a bare pointer, so a page whose Create fails is deleted here at once;
    // left alone, it would have no one to release it on this path. The caller gets either a
    // created page or null.
    emap.page = [&core, &config, main](QWidget*) -> CEmapDlg* {
      auto* page = new CEmapDlg(core, config, main->EmapHost(), main);
      if (page->Create()) return page;
      delete page;
      return nullptr;
    };
    // Follows the same rule as the page maker: created or null, with a failed dialog deleted here.
    // It also receives the e-map page it works with.
    emap.manage = [&core, &config, main](CEmapDlg* page, QWidget*) -> CEmapManageDlg* {
      auto* dialog = new CEmapManageDlg(core, config, main->EmapHost(), page, main);
      if (dialog->Create()) return dialog;
      delete dialog;
      return nullptr;
    };
    bottom->SetEmapMakers(std::move(emap));
    // The record management window with its five pages, the general settings and the log
    // query; the windows are the main dialog's, as its other pop-ups are.
    CBottomBarDlg::WindowMakers windows;
    // The record host is fetched when the window is made, not when this maker is installed. The
    // page makers capture it by reference, which binds to the host object itself, so they may run
    // after this function has returned as long as that host lives.
    windows.recordManage = [&core, &config, main](QWidget*) -> CRecordManageDlg* {
      IRecordPagesHost& host = main->RecordHost();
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
      // The download and conversion pages are built without the container. Conversion does without
      // the host as well and gets the core's download queue instead.
      pages.download = [&core, &host](QWidget* tab, IRecordManage&) -> IRecordPage* {
        return new CDownLoadListDlg(core, host, tab);
      };
      pages.conversion = [&core](QWidget* tab, IRecordManage&) -> IRecordPage* {
        return new CTvrToAviDlg(core.DownloadQueue(), tab);
      };
      // There is no Create call here, unlike in the e-map makers, so this maker has no failure to
      // report as null.
      return new CRecordManageDlg(core, config, host, std::move(pages), main);
    };
    // The host is asked for on each call, so it has to be available when the settings are opened,
    // not when the bar is built.
    windows.systemConfig = [&core, &config, main](QWidget*) -> CSystemConfigDlg* {
      return new CSystemConfigDlg(core, config, main->SystemConfigHost(), main);
    };
    windows.logQuery = [&core, &config, main](QWidget*) -> CLogQueryDlg* {
      return new CLogQueryDlg(core.LogDb(), core.Users(), config, nullptr, main);
    };
    bottom->SetWindowMakers(std::move(windows));
    bottom->SetExtScreenManageMaker([&core, &config, main](QWidget*) -> CExtScreenManageDlg* {
      return new CExtScreenManageDlg(core.ExtScreens(), config, main);
    });
    // Called after the makers have been set, so the bar finds them in place however early it needs
    // one.
    if (bottom->Create()) {
      // Hidden explicitly, so that showing the main dialog does not bring the bar up with it.
      bottom->hide();
      panels.bottomBar = std::move(bottom);
    }
  }
  // Covers both a parent that is not the main dialog and a real bar whose Create failed, so this
  // member is filled in either case.
  if (!panels.bottomBar) panels.bottomBar = std::make_unique<StandInBottomBar>(config, parent);
  // From here to the password dialog the objects are the same with or without a main dialog.
  panels.alarmVideo = std::make_unique<StandInAlarmVideo>();
  panels.channelAttr = std::make_unique<ChannelAttrDialog>(parent);
  panels.progress = std::make_unique<ProgressDialog>(config, parent, parent);
  panels.passwordModify = std::make_unique<PasswordModifyDialog>(config, &core.Users(), parent);
  if (main) {
    // The video display is read once, at this point, so the main dialog must have made it before
    // it asks for its panels; one made later would not reach the screens through this argument.
    panels.extScreens = std::make_unique<CExtScreens>(core, config, main->VideoDisplay(), main);
  } else {
    panels.extScreens = std::make_unique<StandInExtScreens>();
  }
  return panels;
}

}  // namespace tavix
