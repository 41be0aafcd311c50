/*
 * Builds the context menus of decoder displays and of an extended screen, turns the chosen entry
 * into a command and relabels display nodes in a tree. ShowDisplayMenu passes a choice to
 * RunDisplayCommand, directly or through the context's run hook, and a task entry ends in
 * OutputTaskToDisplay, which programs the display's decode channels and starts their tours. The
 * extended-screen menu is split into building and resolving, linked by the id of the checked
 * entry. List entries get a base id plus their position, so the list used to resolve an id must be
 * the one the menu was built from.
 */
#include "View/devices/DecoderDisplayMenus.h"

#include <QLabel>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstring>
#include <new>

#include "core/DeviceInfo.h"
#include "core/IDeviceTreeCore.h"
#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/Log.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix::decodermenu {

namespace {

// Text into a fixed field, cut to leave its terminating zero.
template <size_t N>
void CopyCut(char (&field)[N], const std::string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The entries are zeroed along with the count, so nothing read earlier from the decoder is written
// back to it.
void EmptyBlock(DecodeChannelBlock& block) {
  block.entryCount = 0;
  std::memset(block.entries, 0, sizeof(block.entries));
}

// Stops at the end of the field when it holds no terminating zero.
std::string NameOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// Carries the id found in the record, which lets OutputTaskToDisplay tell an unknown device from
// the one it asked for.
DecoderSource SourceOf(const DeviceInfo& device) {
  DecoderSource source;
  source.deviceId = device.id;
  source.ip = NameOf(device.ip, sizeof(device.ip));
  source.port = device.port;
  source.user = NameOf(device.user, sizeof(device.user));
  source.password = NameOf(device.password, sizeof(device.password));
  return source;
}

DecoderMenuContext MakeContext(IDeviceTreeCore& core, CNvdManager& decoders) {
  // The tasks are listed once, now, while device logins are looked up later through the captured
  // core. The core therefore has to outlive the context and its copies.
  DecoderMenuContext context{decoders, [&core](int id) { return SourceOf(core.GetDevice(id)); }, {}, {}, {}};
  core.ListMonitorTasks(context.tasks);
  return context;
}

int DecodeChannelsPerDisplay(const NvdDeviceInfo& decoder) {
  // Equal counts mean one channel a display, anything else four: 4 outputs with 4 channels give 1,
  // 4 outputs with 16 channels give 4.
  return decoder.OutputCount() == decoder.DecodeChannelCount() ? 1 : 4;
}

void BuildDisplayMenu(ui::MenuModel& menu, const NvdDeviceInfo& decoder, const std::vector<std::string>& taskNames) {
  menu.AppendMenu(ui::MF_STRING, kCmdModifyDisplayName, Tr("Modify display's name"));
  // Without tour capacity the menu ends after the rename entry, since tours and task output both
  // depend on it.
  if (decoder.TourCapacity() == 0) return;
  menu.AppendMenu(ui::MF_SEPARATOR);
  menu.AppendMenu(ui::MF_STRING, kCmdStartTour, Tr("Start Decoder Tour"));
  menu.AppendMenu(ui::MF_STRING, kCmdStopTour, Tr("Stop Decoder Tour"));
  if (taskNames.empty()) return;
  auto tasks = std::make_shared<ui::MenuModel>();
  // The cap keeps the ids inside the range that RunDisplayCommand accepts as task entries.
  const size_t count = std::min(taskNames.size(), static_cast<size_t>(kMaxMenuEntries));
  for (size_t i = 0; i < count; ++i) {
    tasks->AppendMenu(ui::MF_STRING, kCmdOutputTaskFirst + static_cast<uint32_t>(i), taskNames[i]);
  }
  menu.AppendPopup(ui::MF_POPUP, tasks, Tr("Output Task"));
}

// Returns 1 for the rename entry, which is left to the caller, and 0 for anything else. A failed
// task output is logged and also returns 0.
int RunDisplayCommand(const DecoderMenuContext& context, uint32_t id, int decoderId, int display) {
  if (id == kCmdModifyDisplayName) return 1;
  if (id == kCmdStartTour || id == kCmdStopTour) {
    // The display's own decode channels, as a task output programs them: four a display
    // would reach the next display's channels on a decoder with one a display.
    const NvdDeviceInfo decoder = context.decoders.GetDevice(decoderId);
    if (decoder.id == 0 || decoder.id != decoderId) return 0;
    const int n = DecodeChannelsPerDisplay(decoder);
    for (int j = 0; j < n; ++j) {
      // Channels of a display are consecutive: display 2 with four channels each covers 8 to 11.
      const int channel = display * n + j;
      if (channel >= decoder.DecodeChannelCount()) break;
      context.decoders.ControlDecodeTour(decoderId, channel, id == kCmdStartTour ? 1 : 0, kWaitMs);
    }
    return 0;
  }
  if (id >= kCmdOutputTaskFirst && id < kCmdOutputTaskFirst + kMaxMenuEntries) {
    const int result =
        OutputTaskToDisplay(context, decoderId, display, static_cast<int>(id - kCmdOutputTaskFirst));
    if (result != 0) {
      TAVIX_LOG_WARN("decoder " + std::to_string(decoderId) + " display " + std::to_string(display) +
                     ": task output failed (" + std::to_string(result) + ")");
    }
  }
  return 0;
}

int ShowDisplayMenu(const DecoderMenuContext& context, int decoderId, int display, const QPoint& at, QWidget* owner,
                    const std::function<void()>& rename) {
  if (decoderId <= 0 || display < 0) return -1;
  const NvdDeviceInfo decoder = context.decoders.GetDevice(decoderId);
  std::vector<std::string> names;
  // Names are taken in task order, so an entry's position is also its index in context.tasks.
  for (const MonitorTask& task : context.tasks) names.push_back(task.name);
  ui::MenuModel menu;
  BuildDisplayMenu(menu, decoder, names);
  const uint32_t id = ui::ModalTrackMenu(menu, at, owner);
  if (id == 0) return 0;
  if (id == kCmdModifyDisplayName) {
    // Renaming is called right here and not handed to the run hook, which gets just the decoder
    // commands.
    if (rename) rename();
    return 0;
  }
  // The job holds its own copy of the context. It can run after this function has returned, and
  // the chosen index still refers to the same task list.
  auto job = [context, id, decoderId, display] { RunDisplayCommand(context, id, decoderId, display); };
  if (context.run) {
    context.run(std::move(job));
  } else {
    job();
  }
  return 0;
}

int OutputTaskToDisplay(const DecoderMenuContext& context, int decoderId, int display, int taskIndex) {
  const NvdDeviceInfo decoder = context.decoders.GetDevice(decoderId);
  if (decoder.id == 0 || decoder.id != decoderId) return kUnknownDecoder;
  if (decoder.OutputCount() < 1 || decoder.DecodeChannelCount() < 1) return kNoDisplaysOrChannels;
  const int n = DecodeChannelsPerDisplay(decoder);
  // A tour is limited by what the decoder can hold and by what one block can carry, whichever is
  // less.
  const int capacity = std::min<int>(decoder.TourCapacity(), DecodeChannelBlock::kMaxEntries);

  // A failed allocation gives null instead of an exception and is reported as kNoMemory before the
  // decoder is touched.
  std::unique_ptr<DecodeChannelBlock[]> blocks =
      context.allocate ? context.allocate(n) : std::unique_ptr<DecodeChannelBlock[]>(new (std::nothrow) DecodeChannelBlock[static_cast<size_t>(n)]);
  if (!blocks) return kNoMemory;
  const int first = display * n;
  // The blocks are read before anything is written, and the task index is checked after that. A
  // failed read or an unknown task therefore returns with the display's channels as they were.
  for (int j = 0; j < n; ++j) {
    if (context.decoders.GetConfig(decoderId, first + j, blocks[static_cast<size_t>(j)], kWaitMs) != 0) {
      return kReadFailed;
    }
  }
  if (taskIndex < 0 || static_cast<size_t>(taskIndex) >= context.tasks.size()) return kNoSuchTask;
  const MonitorTask& task = context.tasks[static_cast<size_t>(taskIndex)];

  // Every decode channel of the display starts empty.
  for (int j = 0; j < n; ++j) {
    EmptyBlock(blocks[static_cast<size_t>(j)]);
    context.decoders.SetConfig(decoderId, first + j, blocks[static_cast<size_t>(j)], kWaitMs);
  }
  for (const auto& [window, channels] : task.windows) {
    // A task window maps to one decode channel of the display, so with one channel a display just
    // window 0 is used.
    if (window < 0 || window >= n) continue;
    DecodeChannelBlock& block = blocks[static_cast<size_t>(window)];
    EmptyBlock(block);
    int count = 0;
    for (const MonitorTaskChannel& channel : channels) {
      if (count >= capacity) break;
      const DecoderSource source = context.sources ? context.sources(channel.deviceId) : DecoderSource{};
      // An unknown device is passed over without using up an entry: if the second of three
      // channels is unknown, entries 0 and 1 are filled and the count is 2.
      if (source.deviceId == 0 || source.deviceId != channel.deviceId) continue;
      // Checked ahead of CopyCut, which would shorten the text to fit and send a login that
      // differs from the device's own.
      if (source.user.size() > kMaxCredentialBytes || source.password.size() > kMaxCredentialBytes) {
        TAVIX_LOG_WARN("decoder " + std::to_string(decoderId) + " display " + std::to_string(display) +
                       ": device " + std::to_string(channel.deviceId) +
                       " left out of the tour: its user name or password is longer than 31 bytes");
        continue;
      }
      DecodeTourEntry& entry = block.entries[count];
      std::memset(&entry, 0, sizeof(entry));
      CopyCut(entry.ip, source.ip);
      entry.port = source.port;
      // The task counts channels from 0 and the entry from 1, so index 0 is sent as channel 1.
      entry.channel = channel.channelIndex + 1;
      entry.subStream = channel.streamType;
      CopyCut(entry.user, source.user);
      CopyCut(entry.password, source.password);
      entry.timeSpan = channel.stayTime;
      ++count;
      block.entryCount = count;
    }
    context.decoders.SetConfig(decoderId, first + window, block, kWaitMs);
  }
  // Started after the blocks have been sent, on each channel of the display, including those the
  // task left empty.
  for (int j = 0; j < n; ++j) context.decoders.ControlDecodeTour(decoderId, first + j, 1, kWaitMs);
  return 0;
}

// Returns the id of the checked entry, or 0 when none is checked, for ResolveExtScreenCommand. If
// a project and a task both match the running names, both are marked and the task's id is
// returned, as tasks are added last.
uint32_t BuildExtScreenMenu(ui::MenuModel& menu, const ExtScreenMenuState& state) {
  uint32_t checked = 0;
  const size_t projects = std::min(state.projects.size(), static_cast<size_t>(kMaxMenuEntries));
  const size_t tasks = std::min(state.tasks.size(), static_cast<size_t>(kMaxMenuEntries));
  if (projects > 0 || tasks > 0) {
    auto output = std::make_shared<ui::MenuModel>();
    for (size_t i = 0; i < projects; ++i) {
      const uint32_t id = kCmdExtProjectFirst + static_cast<uint32_t>(i);
      const bool on = state.projects[i] == state.projectName;
      output->AppendMenu(ui::MF_STRING | (on ? ui::MF_CHECKED : 0u), id, state.projects[i]);
      if (on) checked = id;
    }
    if (projects > 0 && tasks > 0) output->AppendMenu(ui::MF_SEPARATOR);
    for (size_t i = 0; i < tasks; ++i) {
      const uint32_t id = kCmdExtTaskFirst + static_cast<uint32_t>(i);
      const bool on = state.tasks[i] == state.taskName;
      output->AppendMenu(ui::MF_STRING | (on ? ui::MF_CHECKED : 0u), id, state.tasks[i]);
      if (on) checked = id;
    }
    menu.AppendPopup(ui::MF_POPUP, output, Tr("Output Project/Task"));
  }
  const bool idle = state.state == 0;
  // Pausing needs a running output with a project or task name, whereas stopping just needs a
  // state other than 0.
  const bool pauseGrey = idle || (state.projectName.empty() && state.taskName.empty());
  menu.AppendMenu(ui::MF_STRING | (pauseGrey ? ui::MF_GRAYED : 0u), kCmdExtPause,
                  Tr(state.state == 2 ? "Resume" : "Pause"));
  menu.AppendMenu(ui::MF_STRING | (idle ? ui::MF_GRAYED : 0u), kCmdExtStop, Tr("Stop Output"));
  menu.AppendMenu(ui::MF_STRING, kCmdRecognize, Tr("Recognize"));
  return checked;
}

ExtScreenCommand ResolveExtScreenCommand(uint32_t id, uint32_t checkedId, const ExtScreenMenuState& state) {
  if (id == 0) return {};
  if (id == kCmdRecognize) return {ExtScreenAction::Recognize, {}};
  if (id == kCmdExtStop) return {ExtScreenAction::StopOutput, {}};
  if (id == kCmdExtPause) return {ExtScreenAction::TogglePause, {}};
  // Choosing the entry that is already running stops it. This has to come before the range tests,
  // because the checked id lies inside one of those ranges.
  if (id == checkedId) return {ExtScreenAction::StopOutput, {}};
  if (id >= kCmdExtProjectFirst && id < kCmdExtProjectFirst + kMaxMenuEntries) {
    const size_t i = id - kCmdExtProjectFirst;
    // A position past the end of the list falls through to the empty command.
    if (i < state.projects.size()) return {ExtScreenAction::StartProject, state.projects[i]};
  } else if (id >= kCmdExtTaskFirst && id < kCmdExtTaskFirst + kMaxMenuEntries) {
    const size_t i = id - kCmdExtTaskFirst;
    if (i < state.tasks.size()) return {ExtScreenAction::OutputTask, state.tasks[i]};
  }
  return {};
}

int ShowExtScreenMenu(const ExtScreenMenuState& state, bool hasVideoWindow, const QPoint& at, QWidget* owner,
                      const std::function<void(const ExtScreenCommand&)>& run) {
  if (!hasVideoWindow) return -1;
  ui::MenuModel menu;
  const uint32_t checked = BuildExtScreenMenu(menu, state);
  // Closing the menu without a choice gives id 0, which resolves to the empty command; the
  // callback is still called with it.
  const ExtScreenCommand command = ResolveExtScreenCommand(ui::ModalTrackMenu(menu, at, owner), checked, state);
  if (run) run(command);
  return 0;
}

// A null or empty name gives the default label, numbered from 1: index 0 ends in 1.
std::string DisplayLabel(const char* name, int index) {
  const std::string text = name != nullptr ? std::string(name) : std::string();
  return text.empty() ? Tr("Display") + std::to_string(index + 1) : text;
}

namespace {
template <size_t N, size_t Size>
void LabelChildren(QTreeWidgetItem* node, const char (&names)[N][Size]) {
  for (int i = 0; i < node->childCount(); ++i) {
    // A child's position is its display index; children beyond the name table get the default
    // label.
    const std::string name = static_cast<size_t>(i) < N ? NameOf(names[i], Size) : std::string();
    node->child(i)->setText(0, QString::fromStdString(DisplayLabel(name.c_str(), i)));
  }
}
}  // namespace

int RefreshDecoderDisplayNames(QTreeWidgetItem* node, CNvdManager& decoders) {
  if (node == nullptr) return -1;
  // The node's tag supplies the id, and the other overload checks it against the record that comes
  // back.
  return RefreshDecoderDisplayNames(node, decoders.GetDevice(static_cast<int>(CMyTreeCtrl::TagId(CMyTreeCtrl::GetItemData(node)))));
}

int RefreshDecoderDisplayNames(QTreeWidgetItem* node, const NvdDeviceInfo& decoder) {
  if (node == nullptr) return -1;
  const int id = static_cast<int>(CMyTreeCtrl::TagId(CMyTreeCtrl::GetItemData(node)));
  // An unknown decoder, or a record for another node, leaves the labels as they are.
  if (decoder.id == 0 || decoder.id != id) return -1;
  LabelChildren(node, decoder.displayTitles);
  return 0;
}

int RefreshServerDisplayNames(QTreeWidgetItem* node, CVornServerMgr& servers) {
  if (node == nullptr) return -1;
  const int id = static_cast<int>(CMyTreeCtrl::TagId(CMyTreeCtrl::GetItemData(node)));
  const VornServerInfo server = servers.GetServer(id);
  // The same test as for decoders: the server's record must carry the node's id before labels are
  // changed.
  if (server.id == 0 || server.id != id) return -1;
  LabelChildren(node, server.displayNames);
  return 0;
}

}  // namespace tavix::decodermenu
