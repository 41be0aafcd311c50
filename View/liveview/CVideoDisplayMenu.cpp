// The grid host's right-click menu: talk formats, monitor tasks, extended screens, copy and
// paste of a window's channel, output to decoder servers, the attribute popup and leaving
// full screen; built per click from the core's records and the operator's rights, and its
// chosen command carried out after the rights are checked again.
#include <QCursor>
#include <algorithm>
#include <cstring>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/IVideoDisplayHost.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/ILiveCore.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/Log.h"
#include "sdk/vistagrid/VistagridIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

// This value and the preset below go unchanged into each record OutputToVorn builds, whichever
// window the record comes from.
constexpr int32_t kVornStayTime = 20;
constexpr int32_t kVornPreset = -1;

// Copies a text into a fixed field with its terminator; a text that does not fit is
// refused (credentials are never cut short).
template <size_t N>
bool PutField(char (&field)[N], const std::string& text) {
  // The comparison includes equality to keep room for the terminator: a 16-byte field takes 15
  // characters and refuses 16. A refused text leaves the field untouched.
  if (text.size() >= N) return false;
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
  return true;
}

// Looks at the picture's kind only. Whether a stream is present is a separate question, which
// callers that need it ask with HasStream().
bool IsOpen(const SubWndInfo& picture) { return picture.kind == kPictureLive || picture.kind == kPictureMultiView; }

}  // namespace

// BuildContextMenu fills this and RunMenuCommand reads it once the menu has closed, so an index
// inside a command id still means the entry the operator saw, even if the host's lists have
// changed since.
struct CVideoDisplay::MenuContext {
  bool hasVideo = false;
  VideoWndInfo info;
  DeviceInfo device;
  // Shared with the popup in the menu. It is kept here because the chosen format's check mark is
  // looked up in it afterwards; it stays null when the window shows no open picture of a known
  // device.
  std::shared_ptr<ui::MenuModel> talkMenu;
  std::vector<std::string> tasks;  // task i of the task items
};

void CVideoDisplay::OnRightClick() {
  const int selected = grid_.GetSelectedWindow();
  const bool fullScreen = FullScreen();
  // Posted before the test for a negative index, so the listeners also hear that no window is
  // selected.
  PostSelectionChanged(selected);
  if (selected < 0) return;
  SoundFollows(selected);
  // While digital zoom is on, a right click ends it instead of opening the menu: the region is
  // reset with empty rectangles and the button state cleared. The next right click then finds
  // state 0 and gets the menu.
  if (grid_.GetWindowState(selected, vistagrid::kButtonZoom) == 1) {
    core_.SetWindowDisplayRegion(selected, 0, PlaySdkRect{}, PlaySdkRect{}, grid_.GetWindowHandle(selected), 0);
    grid_.SetWindowState(selected, vistagrid::kButtonZoom, 0);
    return;
  }
  ui::MenuModel menu;
  MenuContext context;
  BuildContextMenu(menu, context, selected, fullScreen);
  if (menu.GetMenuItemCount() == 0) return;
  const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), this);
  // 0 means the menu was closed without a choice. The window index and full-screen state are those
  // taken at the click, so a selection change in between does not redirect the command.
  if (chosen != 0) RunMenuCommand(chosen, context, selected, fullScreen);
}

// Appends the sections in a fixed order, each deciding for itself whether it applies. The
// fullScreen argument matters only to the decoder-server section; the exit item asks the host
// about the main window instead.
void CVideoDisplay::BuildContextMenu(ui::MenuModel& menu, MenuContext& context, int window, bool fullScreen) {
  if (WindowInfo(window, context.info) && context.info.pictureCount == 1) {
    context.device = core_.GetDevice(context.info.pictures[0].deviceId);
    // hasVideo means exactly one picture whose device the core knows. A window with several
    // pictures therefore gets no talk, task or copy items, but can still get the other sections.
    context.hasVideo = context.device.id != 0;
  }
  const SubWndInfo& picture = context.info.pictures[0];

  // 1. The device's talk formats.
  bool talkAdded = false;
  if (context.hasVideo && IsOpen(picture)) {
    context.talkMenu = std::make_shared<ui::MenuModel>();
    host_.FillTalkFormatMenu(*context.talkMenu, context.device);
    if (context.talkMenu->GetMenuItemCount() > 0) {
      menu.AppendPopup(ui::MF_POPUP, context.talkMenu, Tr("Talk Audio Format"));
      talkAdded = true;
    }
  }

  // 2. Monitor tasks, for operators who may configure them.
  if (context.hasVideo && picture.kind == kPictureLive && HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    const std::string running = host_.RunningTask();
    for (const std::string& name : host_.TaskNames()) {
      // The cap keeps the command ranges apart: 100 tasks use 5000 to 5099 for the current window
      // and 5365 to 5464 for all windows, clear of the talk formats that start at 5301.
      if (static_cast<int>(context.tasks.size()) >= kMaxTasks) break;
      // The running task is left out before numbering, so ids count positions in context.tasks and
      // not in the host's list. With A, B and C where B is running, C has index 1 and the ids 5001
      // and 5366.
      if (!running.empty() && name == running) continue;
      context.tasks.push_back(name);
    }
    auto current = std::make_shared<ui::MenuModel>();
    auto all = std::make_shared<ui::MenuModel>();
    for (size_t i = 0; i < context.tasks.size(); ++i) {
      current->AppendMenu(ui::MF_STRING, kCmdTaskCurrentFirst + static_cast<uint32_t>(i), context.tasks[i]);
      all->AppendMenu(ui::MF_STRING, kCmdTaskAllFirst + static_cast<uint32_t>(i), context.tasks[i]);
    }
    if (!context.tasks.empty()) {
      if (talkAdded) menu.AppendMenu(ui::MF_SEPARATOR);
      menu.AppendPopup(ui::MF_POPUP, current, Tr("Add current window to task"));
      menu.AppendPopup(ui::MF_POPUP, all, Tr("Add all windows to task"));
    }
  }

  // 3. Extended screens.
  ui::MenuModel extCurrent;
  ui::MenuModel extAll;
  AppendExtScreenMenu(menu, window, extCurrent, extAll, 0);

  // 4. Copy and paste of the window's channel.
  const bool canPaste = core_.CopiedVideoHasEntry(-1) == 1;
  // Paste does not depend on hasVideo, so an empty window can receive the copied channel. The
  // separator is added only when there are items both above and below it.
  if (menu.GetMenuItemCount() > 0 && (context.hasVideo || canPaste)) menu.AppendMenu(ui::MF_SEPARATOR);
  if (context.hasVideo) menu.AppendMenu(ui::MF_STRING, kCmdCopyVideoInfo, Tr("Copy Video Info"));
  if (canPaste) menu.AppendMenu(ui::MF_STRING, kCmdPasteVideoInfo, Tr("Past Video Info"));

  // 5. Output to decoder servers.
  AddVornOutputMenu(menu, window, fullScreen);

  // 6. The attribute popup for live video.
  if (core_.GetWindowVideoState(window) == kPictureLive) {
    menu.AppendMenu(ui::MF_SEPARATOR);
    menu.AppendMenu(ui::MF_STRING, kCmdVideoAttribute, Tr("Video Attribute"));
  }

  // 7. Leaving the main window's full screen.
  if (host_.MainFullScreen()) {
    if (menu.GetMenuItemCount() > 0) menu.AppendMenu(ui::MF_SEPARATOR);
    menu.AppendMenu(ui::MF_STRING, kCmdExitFullScreen, Tr("Exit FullScreen"));
  }
}

// Builds a two-level popup, servers and then their displays, and adds nothing when no window in
// question has a stream. In full screen only the given window counts; otherwise one streaming
// window in view is enough.
void CVideoDisplay::AddVornOutputMenu(ui::MenuModel& menu, int window, bool fullScreen) {
  bool anyLive = false;
  VideoWndInfo info;
  if (fullScreen) {
    anyLive = WindowInfo(window, info) && info.pictures[0].HasStream();
  } else {
    for (int w = 0; w < WindowsInView() && !anyLive; ++w) anyLive = WindowInfo(w, info) && info.pictures[0].HasStream();
  }
  if (!anyLive) return;
  std::vector<VornServerInfo> servers;
  core_.ListLoggedInVornServers(servers);
  auto output = std::make_shared<ui::MenuModel>();
  for (const VornServerInfo& server : servers) {
    // The id must be positive because it forms the leading digits of the command. Server 0 would
    // give 3000 plus the display, below the range RunMenuCommand passes to OutputToVorn.
    if (server.loggedIn == 0 || server.id <= 0) continue;
    const std::vector<std::string> channels = host_.VornDisplayChannels(server);
    auto serverMenu = std::make_shared<ui::MenuModel>();
    // The display index has three decimal digits in the command. Index 1000 would carry into the
    // thousands digit, turning the 3 that OutputToVorn checks for into a 4.
    for (size_t d = 0; d < channels.size() && d < 1000; ++d) {
      // An unnamed display is labelled counting from 1, while its command keeps the index counting
      // from 0.
      const std::string name = channels[d].empty() ? Tr("Display") + std::to_string(d + 1) : channels[d];
      serverMenu->AppendMenu(ui::MF_STRING, VornCommand(server.id, static_cast<int>(d)), name);
    }
    if (serverMenu->GetMenuItemCount() > 0) output->AppendPopup(ui::MF_POPUP, serverMenu, GetText(server.title));
  }
  if (output->GetMenuItemCount() == 0) return;
  if (menu.GetMenuItemCount() > 0) menu.AppendMenu(ui::MF_SEPARATOR);
  menu.AppendPopup(ui::MF_POPUP, output, Tr("VORN Output"));
}

void CVideoDisplay::AppendExtScreenMenu(ui::MenuModel& menu, int window, ui::MenuModel& currentMenu,
                                        ui::MenuModel& allMenu, int source) {
  // A source other than 0 or 2 gives a count of 0, so nothing is appended.
  const int count = source == 0 ? WindowsInView() : source == 2 ? core_.AlarmWindowCount() : 0;
  if (count < 1) return;
  auto showsVideo = [this, source](int w) {
    VideoWndInfo info;
    const int got = source == 0 ? core_.GetWindowInfo(w, info) : core_.GetAlarmWindowInfo(w, info);
    const SubWndInfo& picture = info.pictures[0];
    return got == 0 && picture.HasStream() && IsOpen(picture) && info.pictureCount == 1;
  };
  const bool current = window >= 0 && window < count && showsVideo(window);
  // The other windows are searched only when the given one does not qualify; if it does, the
  // all-windows submenu already has something to output.
  if (!current) {
    bool any = false;
    for (int w = 0; w < count && !any; ++w) any = showsVideo(w);
    if (!any) return;
  }
  const std::vector<std::string> names = host_.ExtScreenNames();
  if (names.empty()) return;
  for (size_t k = 0; k < names.size() && k < static_cast<size_t>(kMaxExtScreens); ++k) {
    if (current) currentMenu.AppendMenu(ui::MF_STRING, kCmdExtCurrentFirst + static_cast<uint32_t>(k), names[k]);
    allMenu.AppendMenu(ui::MF_STRING, kCmdExtAllFirst + static_cast<uint32_t>(k), names[k]);
  }
  if (current) {
    // The menu gets its own copies because the submenus belong to the caller and may be locals
    // that end before the menu is shown, as in BuildContextMenu.
    menu.AppendPopup(ui::MF_POPUP, std::make_shared<ui::MenuModel>(currentMenu),
                     Tr("Output Current Window To Extend Screen"));
  }
  menu.AppendPopup(ui::MF_POPUP, std::make_shared<ui::MenuModel>(allMenu), Tr("Output All Windows To Extend Screen"));
}

// The id ranges do not overlap, and decoder-server commands come last: the smallest, for server 1
// and display 0, is 13000, above all the fixed ids.
void CVideoDisplay::RunMenuCommand(uint32_t id, const MenuContext& context, int window, bool fullScreen) {
  // The window may have changed while the menu was open: act on its record as it is now.
  VideoWndInfo info;
  const bool haveInfo = WindowInfo(window, info);
  const SubWndInfo& picture = info.pictures[0];
  if (id == kCmdExitFullScreen) {
    host_.LeaveMainFullScreen();
  } else if (id == kCmdCopyVideoInfo) {
    if (!haveInfo || info.pictureCount != 1 || picture.deviceId == 0) return;
    CopiedVideoInfo block;
    block.head = {picture.deviceId, picture.channel};
    core_.SetCopiedVideoInfo(block);
  } else if (id == kCmdPasteVideoInfo) {
    CopiedVideoEntry head;
    core_.GetCopiedVideoInfo(&head);
    host_.OpenChannelVideo(window, head.deviceId, head.channel, nullptr, 0, 1, 0, this, 1, 0);
  } else if (id == kCmdNothing) {
  } else if (id == kCmdVideoAttribute) {
    if (!attrDlg_.Create(this)) return;
    attrDlg_.Fill(core_, window);
    attrDlg_.ShowAgain();
  } else if (id >= kCmdExtAllFirst && id < kCmdExtAllFirst + kMaxExtScreens) {
    // A window argument of -1 asks for all windows, where the next branch passes one index. Id
    // 6107, for example, means all windows to screen 2.
    host_.OutputViewWindows(static_cast<int>(id - kCmdExtAllFirst), -1, 0);
  } else if (id >= kCmdExtCurrentFirst && id < kCmdExtCurrentFirst + kMaxExtScreens) {
    host_.OutputViewWindows(static_cast<int>(id - kCmdExtCurrentFirst), window, 0);
  } else if (id >= kCmdTalkFormatFirst && id <= kCmdTalkFormatLast) {
    if (!context.talkMenu) return;
    const ui::MenuItem* item = context.talkMenu->FindCommand(id);
    if (item == nullptr) return;
    host_.TalkFormatChosen(context.device, id, (item->flags & ui::MF_CHECKED) != 0);
  } else if (id >= kCmdTaskCurrentFirst && id < kCmdTaskCurrentFirst + kMaxTasks) {
    const size_t index = id - kCmdTaskCurrentFirst;
    // The id range allows for 100 tasks but the list may be shorter, so the index is checked
    // against it. The right is tested again because it may have been withdrawn while the menu was
    // open.
    if (index >= context.tasks.size() || !HasRight(RIGHT_SCHEME_TASK_CONFIG)) return;
    if (!haveInfo || info.pictureCount != 1 || picture.deviceId == 0) return;
    const TaskChannelEntry entry{picture.deviceId, picture.channel, picture.streamType, 10, -1};
    host_.AddChannelToTask(1, context.tasks[index], window, entry);
  } else if (id >= kCmdTaskAllFirst && id < kCmdTaskAllFirst + kMaxTasks) {
    const size_t index = id - kCmdTaskAllFirst;
    if (index >= context.tasks.size() || !HasRight(RIGHT_SCHEME_TASK_CONFIG)) return;
    AddWindowsToTask(context.tasks[index]);
  } else if (id > 10000) {
    OutputToVorn(id, window, fullScreen);
  }
}

void CVideoDisplay::AddWindowsToTask(const std::string& task) {
  std::vector<std::pair<int, TaskChannelEntry>> windows;
  for (int w = 0; w < WindowsInView(); ++w) {
    VideoWndInfo info;
    if (!WindowInfo(w, info) || info.pictureCount != 1) continue;
    const SubWndInfo& picture = info.pictures[0];
    if (picture.kind != kPictureLive || !picture.HasStream()) continue;
    // The window index travels with its channel, so skipped windows leave gaps: if only windows 0
    // and 3 qualify, the pairs carry 0 and 3.
    windows.emplace_back(w, TaskChannelEntry{picture.deviceId, picture.channel, picture.streamType, 10, -1});
  }
  if (!windows.empty()) host_.AddChannelsToTask(task, windows);
}

void CVideoDisplay::OutputToVorn(uint32_t id, int window, bool fullScreen) {
  const int serverId = static_cast<int>(id / 10000);
  // Undoes VornCommand. For 73012 the server is 7, the remainder 3012 has the required 3 in its
  // thousands place, and the display is 12. Any other thousands digit is ignored.
  if ((id % 10000) / 1000 != 3) return;
  const int displayChannel = static_cast<int>(id % 1000);
  std::vector<VornTaskRecord> entries;
  auto add = [this, &entries](const SubWndInfo& picture, int windowCount, int position) {
    const DeviceInfo device = core_.GetDevice(picture.deviceId);
    // A window whose device the core no longer knows is dropped on its own; the remaining windows
    // still go into the plan.
    if (device.id == 0) return;
    VornTaskRecord entry;
    if (!PutField(entry.address, GetText(device.ip)) || !PutField(entry.user, GetText(device.user)) ||
        !PutField(entry.password, GetText(device.password))) {
      // The log line names the device by id only, keeping the user name and password out of the
      // log.
      TAVIX_LOG_WARN("decoder-server output: a text of device " + std::to_string(device.id) +
                     " does not fit its field, the window is left out");
      return;
    }
    entry.port = device.port;
    entry.channel = picture.channel;
    entry.streamType = picture.streamType;
    entry.stayTime = kVornStayTime;
    entry.preset = kVornPreset;
    entry.reserved = 0;
    // Count and position describe the layout on the display. Window 5 of a nine-window split is
    // sent as 9 and 5, and skipped windows leave their places empty instead of moving the others
    // up. Full screen sends 1 and 0.
    entry.windowCount = windowCount;
    entry.window = position;
    entries.push_back(entry);
  };
  VideoWndInfo info;
  if (fullScreen) {
    if (WindowInfo(window, info) && info.pictures[0].HasStream()) add(info.pictures[0], 1, 0);
  } else {
    for (int w = 0; w < WindowsInView(); ++w) {
      if (!WindowInfo(w, info)) continue;
      const SubWndInfo& picture = info.pictures[0];
      if (picture.HasStream() && picture.channel < 1000) add(picture, splitMode_, w);
    }
  }
  // With nothing to show, no plan is sent to the server and no notice appears.
  if (entries.empty()) return;
  // The server's answer is reported: a refused plan shows the library's text.
  const int result = core_.SetVornPlan(serverId, displayChannel, std::move(entries));
  if (result != 0) Notice(Tr("VORN Output"), CVornServerMgr::ErrorText(result), 0);  // a plain notice
}

}  // namespace tavix
