#pragma once
// The device tree's menus of a network decoder's display and of an extended screen, the
// programming of a display's decode channels from a monitor-scheme task, and the display
// names of decoder and decoder-server nodes. The device tree panel forwards to these:
//
//   right click on a display (tag kind 5):   ShowDisplayMenu (rename runs through the tree's
//                                             rename dialog, then RefreshDecoderDisplayNames)
//   right click on a screen (kinds 10, 11):  ShowExtScreenMenu, its command carried out by
//                                             the caller on the screen's video window
//   after a rename:                          RefreshDecoderDisplayNames / RefreshServerDisplayNames
//
// Menus are MenuModels built by pure functions (BuildDisplayMenu, BuildExtScreenMenu) and
// tracked through the modal seam. The menu's calls to a decoder go through the context's
// run (the panel's ordered device-call worker); the other functions call on the calling
// thread.
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/RecordsScheme.h"
#include "core/decoders/DecoderRecords.h"

class QTreeWidgetItem;
class QWidget;

namespace tavix {

class CNvdManager;
class CVornServerMgr;
class IDeviceTreeCore;
struct DeviceInfo;

namespace ui {
class MenuModel;
}

namespace decodermenu {

// Display menu.
inline constexpr uint32_t kCmdModifyDisplayName = 5402;
inline constexpr uint32_t kCmdStartTour = 5403;
inline constexpr uint32_t kCmdStopTour = 5404;
inline constexpr uint32_t kCmdOutputTaskFirst = 6000;  // + task index
// Extended-screen menu.
inline constexpr uint32_t kCmdExtTaskFirst = 5000;     // + task index
inline constexpr uint32_t kCmdExtProjectFirst = 5200;  // + project index
inline constexpr int kMaxMenuEntries = 100;            // per kind; later ones are not offered
inline constexpr uint32_t kCmdExtPause = 4019;
inline constexpr uint32_t kCmdExtStop = 2461;
inline constexpr uint32_t kCmdRecognize = 6101;

inline constexpr int kWaitMs = 1000;
// The longest user name or password a tour entry takes.
inline constexpr size_t kMaxCredentialBytes = 31;

// OutputTaskToDisplay's failures.
inline constexpr int kUnknownDecoder = -1;
inline constexpr int kNoDisplaysOrChannels = -2;
inline constexpr int kNoMemory = -3;
inline constexpr int kReadFailed = -4;
inline constexpr int kNoSuchTask = -5;

// What a tour entry takes of a source device; deviceId 0 for an unknown device.
struct DecoderSource {
  int deviceId = 0;
  std::string ip;
  int port = 0;
  std::string user;
  std::string password;
};
DecoderSource SourceOf(const DeviceInfo& device);

struct DecoderMenuContext {
  CNvdManager& decoders;
  // The source device of a task entry (the core's device table).
  std::function<DecoderSource(int deviceId)> sources;
  // Every monitor-scheme task, in store order.
  std::vector<MonitorTask> tasks;
  // Blocks for a display's decode channels; null when there is no memory. Empty: the heap.
  std::function<std::unique_ptr<DecodeChannelBlock[]>(int count)> allocate;
  // Runs a job of calls to the decoder in order off the UI thread. Empty: at once.
  std::function<void(std::function<void()> job)> run;
};
// The context over the core's device table and monitor-scheme store.
DecoderMenuContext MakeContext(IDeviceTreeCore& core, CNvdManager& decoders);

// Decode channels serving one display: 1 when the decoder has as many decode channels as
// output displays, else 4.
int DecodeChannelsPerDisplay(const NvdDeviceInfo& decoder);

// "Modify display's name"; with tours also the two tour commands and, with tasks, the
// "Output Task" submenu (6000 + index).
void BuildDisplayMenu(ui::MenuModel& menu, const NvdDeviceInfo& decoder, const std::vector<std::string>& taskNames);

// Carries out a display menu command. Returns 1 for "Modify display's name" (the caller
// runs the rename dialog), else 0.
int RunDisplayCommand(const DecoderMenuContext& context, uint32_t id, int decoderId, int display);

// Builds the display's menu, tracks it at the point and runs the choice: the rename
// through the callback (the caller refreshes the names after it), the decoder commands
// through the context's run. -1 for an item that is no
// decoder display (decoder id 0 or display below 0); else 0, also when dismissed.
int ShowDisplayMenu(const DecoderMenuContext& context, int decoderId, int display, const QPoint& at, QWidget* owner,
                    const std::function<void()>& rename);

// Programs the display's decode channels with the task's windows (window w feeds decode
// channel w of the display; later windows are ignored) and starts their tours. 0, or one
// of the failures above. Entries of unknown devices are skipped; so are entries whose user
// name or password is longer than 31 bytes (logged, never cut). Credentials are never
// logged.
int OutputTaskToDisplay(const DecoderMenuContext& context, int decoderId, int display, int taskIndex);

// ---- extended screens

struct ExtScreenMenuState {
  int state = 0;             // 0 idle, 1 running, 2 paused
  std::string projectName;   // what the screen outputs ("" none)
  std::string taskName;
  std::vector<std::string> projects;  // every project and task of the store
  std::vector<std::string> tasks;
};

// Returns the id of the checked output entry (the task's when both match), 0 for none.
uint32_t BuildExtScreenMenu(ui::MenuModel& menu, const ExtScreenMenuState& state);

enum class ExtScreenAction { None, Recognize, StopOutput, TogglePause, StartProject, OutputTask };
struct ExtScreenCommand {
  ExtScreenAction action = ExtScreenAction::None;
  std::string name;  // the project or task
  bool operator==(const ExtScreenCommand&) const = default;
};
// What a chosen id does; choosing the checked entry stops the output.
ExtScreenCommand ResolveExtScreenCommand(uint32_t id, uint32_t checkedId, const ExtScreenMenuState& state);

// -1 when the screen has no video output window (nothing shown); else tracks the menu and
// hands the command (None when dismissed) to run, and returns 0.
int ShowExtScreenMenu(const ExtScreenMenuState& state, bool hasVideoWindow, const QPoint& at, QWidget* owner,
                      const std::function<void(const ExtScreenCommand&)>& run);

// ---- display names

// The display's name, or the translated "Display" directly followed by index + 1.
std::string DisplayLabel(const char* name, int index);
// Child i of the node gets display i's label. -1 when the node's value names no record.
int RefreshDecoderDisplayNames(QTreeWidgetItem* node, CNvdManager& decoders);
// The same from the decoder's record (-1 when it is not the node's).
int RefreshDecoderDisplayNames(QTreeWidgetItem* node, const NvdDeviceInfo& decoder);
int RefreshServerDisplayNames(QTreeWidgetItem* node, CVornServerMgr& servers);

}  // namespace decodermenu
}  // namespace tavix
