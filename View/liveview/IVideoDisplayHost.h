#pragma once
// What the video grid host needs of the window that holds it (the main dialog) and of the
// panels it reaches through that window: opening a channel with every check and report,
// pop-up notices, the main window's full-screen mode, the device panel's talk formats, the
// monitor tasks, the extended screens and the decoder servers' display channels.
#include <QObject>
#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/VideoWndInfo.h"
#include "core/decoders/DecoderRecords.h"

namespace tavix::ui {
class MenuModel;
}

namespace tavix {

// One channel of a monitor task: {device id, channel, stream type, time span, preset}.
struct TaskChannelEntry {
  int32_t deviceId = 0;
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t timeSpan = 10;
  int32_t preset = -1;
};

class IVideoDisplayHost {
 public:
  virtual ~IVideoDisplayHost() = default;

  // The main dialog's OpenChannelVideo: the core's result (0 or more = opened) or a
  // negative error, reported as its flags say.
  virtual int OpenChannelVideo(int window, int deviceId, int channel, const AlarmLinkAction* alarm, int streamType,
                               int removeBinding, int quiet, QWidget* owner, int withTitle, int skipTaskCheck) = 0;
  // A pop-up notice: kind (the click action), slide-in, stay and slide-out times, spare.
  virtual void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                           int disappearMs, int spare) = 0;
  // The main dialog's own full-screen mode, and its Escape action (leaves it).
  virtual bool MainFullScreen() = 0;
  virtual void LeaveMainFullScreen() = 0;
  // Where WM_SELECTED_WINDOW_CHANGED goes besides the host's own popup (null: skipped).
  virtual QObject* PtzPadReceiver() = 0;
  virtual QObject* ColourReceiver() = 0;
  // The device panel's talk formats of the device as items 5301 and up (the running
  // talk's format checked); the number of items added.
  virtual int FillTalkFormatMenu(ui::MenuModel& menu, const DeviceInfo& device) = 0;
  // The device panel starts a talk in the chosen format, or ends it when it was checked.
  virtual void TalkFormatChosen(const DeviceInfo& device, uint32_t id, bool checked) = 0;
  // The monitor tasks of the scheme store, and the task running now ("" for none).
  virtual std::vector<std::string> TaskNames() = 0;
  virtual std::string RunningTask() = 0;
  // True while a monitor task or project runs.
  virtual bool MonitorTaskRunning() = 0;
  // Adds the channel to the named task (kind 1: with its own messages).
  virtual int AddChannelToTask(int kind, const std::string& task, int window, const TaskChannelEntry& entry) = 0;
  // Adds the channels of several windows (window index, channel) to the named task and
  // reports the outcome once, whole.
  virtual int AddChannelsToTask(const std::string& task, const std::vector<std::pair<int, TaskChannelEntry>>& windows) = 0;
  // The extended-screen video windows' names, in order, and their output.
  virtual std::vector<std::string> ExtScreenNames() = 0;
  virtual void OutputViewWindows(int screen, int window, int source) = 0;
  // The display channel names of a logged-in decoder server, in channel order (an empty
  // name is shown as "Display" and the channel's number): by default the record's own.
  virtual std::vector<std::string> VornDisplayChannels(const VornServerInfo& server) {
    std::vector<std::string> names;
    for (int d = 0; d < server.displayCount && d < kMaxVornDisplays; ++d) names.push_back(GetText(server.displayNames[d]));
    return names;
  }
};

}  // namespace tavix
