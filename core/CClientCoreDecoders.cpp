// The core's decoder-server plans: task records built from devices and monitor schemes.
#include <algorithm>
#include <cstring>

#include "core/CClientCore.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/Log.h"

namespace tavix {

namespace {

// Copies a text into a field of the task record; a text that does not fit is refused.
bool PutField(char* field, size_t size, const std::string& text, const char* what) {
  // Equality is refused too, because one byte must remain for the terminator: a 32-byte field
  // takes at most 31 characters.
  if (text.size() >= size) {
    TAVIX_LOG_WARN(std::string("decoder-server task refused: ") + what + " longer than its field");
    return false;
  }
  // Clearing the whole field supplies the terminator and leaves no old bytes behind the text.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
  return true;
}

}  // namespace

// Fills one task record; false when a text of the device does not fit its field.
bool BuildVornTaskRecord(const DeviceInfo& device, const MonitorTaskChannel& channel, int windowCount,
                         int window, VornTaskRecord& out) {
  // Starts from an empty record, so nothing from an earlier use remains. After a false result the
  // record may be partly filled and must not be sent.
  out = VornTaskRecord{};
  if (!PutField(out.address, sizeof(out.address), GetText(device.ip), "address") ||
      !PutField(out.user, sizeof(out.user), GetText(device.user), "user name") ||
      !PutField(out.password, sizeof(out.password), GetText(device.password), "password")) {
    return false;
  }
  out.port = device.port;
  out.channel = channel.channelIndex;
  out.streamType = channel.streamType;
  out.stayTime = channel.stayTime;
  out.preset = channel.preset;
  out.windowCount = windowCount;
  out.window = window;
  return true;
}

namespace {

// Makes the task from the records; a record without a device address gets the local
// address the server was reached from (cut to 31 characters).
int MakeVornTask(CVornServerMgr& servers, const VornServerInfo& server, int taskId,
                 std::vector<VornTaskRecord> records) {
  // strnlen stops at the end of the array, so an address that fills it without a terminator is not
  // read past.
  const size_t local = strnlen(server.localAddress, sizeof server.localAddress);
  for (VornTaskRecord& r : records) {
    if (r.address[0] != '\0') continue;
    std::memset(r.address, 0, sizeof r.address);
    std::memcpy(r.address, server.localAddress, std::min(local, sizeof r.address - 1));
  }
  return servers.MakeTask(server, taskId, records);
}

}  // namespace

// Builds the records as task 0, points the plan window at it and then clears the plan. Returns -1
// for a server that is not logged in or for an empty list, otherwise the server's own answer.
int CClientCore::SetVornPlan(int serverId, int planWindow, std::vector<VornTaskRecord> records) {
  const VornServerInfo server = vornServers_.GetServer(serverId);
  if (server.loggedIn == 0 || records.empty()) return -1;
  MakeVornTask(vornServers_, server, 0, std::move(records));
  // What the server answered: 0, or the library's code of the refusal.
  const int sent = vornServers_.SetPlan(server, planWindow, 0, 1);
  // Runs whatever SetPlan answered, which is why that answer was saved first.
  vornServers_.ClearPlan(server, 0, 1);
  return sent;
}

namespace {

std::vector<VornTaskRecord> TaskRecords(CDeviceManager& devices, const MonitorTask& task) {
  std::vector<VornTaskRecord> records;
  for (const auto& [window, channels] : task.windows) {
    for (const MonitorTaskChannel& channel : channels) {
      const DeviceInfo device = devices.GetDevice(channel.deviceId);
      // Channels of devices that no longer exist are left out, as are those whose texts do not
      // fit; the rest of the task is still sent, so the list may be shorter than the scheme or
      // empty.
      if (device.id == 0) continue;
      VornTaskRecord record;
      if (BuildVornTaskRecord(device, channel, task.windowCount, window, record)) records.push_back(record);
    }
  }
  return records;
}

}  // namespace

// Kind 1 names a task scheme, of which the first task is sent; any other kind is read as a scheme
// of timed projects. Returns -1 when the server is not logged in or nothing was found, and the
// last project's answer when there are several.
int CClientCore::SendSchemeToVornServer(int serverId, int planWindow, const std::string& schemeName, int kind) {
  const VornServerInfo server = vornServers_.GetServer(serverId);
  if (server.loggedIn == 0) return -1;
  if (kind == 1) {
    std::vector<MonitorTask> tasks;
    monitorSchemes_.GetTasks(schemeName, tasks);
    if (tasks.empty()) return -1;
    const MonitorTask& task = tasks.front();
    MakeVornTask(vornServers_, server, task.id, TaskRecords(devices_, task));
    // The last argument tells what the id means: 1 goes with a task id here, 0 with a project
    // number further down. Both calls must use the id the task was made with.
    const int result = vornServers_.SetPlan(server, planWindow, task.id, 1);
    vornServers_.ClearPlan(server, task.id, 1);
    return result < 0 ? -1 : result;
  }
  std::vector<MonitorProject> projects;
  monitorSchemes_.GetProjects(schemeName, projects);
  int result = -1;
  // The position in the list serves as the project's number on the server, starting at 0.
  for (size_t number = 0; number < projects.size(); ++number) {
    const MonitorProject& project = projects[number];
    std::vector<MonitorTask> tasks;
    for (const TimedEntry& entry : project.entries) {
      std::vector<MonitorTask> found;
      monitorSchemes_.GetTaskById(entry.taskId, found);
      if (found.empty()) continue;
      // Remembered so that each task made for this project can be cleared once the plan is set.
      tasks.push_back(found.front());
      MakeVornTask(vornServers_, server, entry.taskId, TaskRecords(devices_, found.front()));
    }
    for (const TimedEntry& entry : project.entries) {
      // The login is read again for each entry, because the copy in server would not show a
      // connection lost during the loop.
      if (vornServers_.GetServer(serverId).loggedIn == 0) continue;
      const time_t begin = static_cast<time_t>(entry.beginTime);
      struct tm local {};
      localtime_r(&begin, &local);
      // Just the local hour and minute of the begin time are passed on; its date plays no part.
      vornServers_.MakeProject(server, static_cast<int>(number), entry.taskId, local.tm_hour, local.tm_min);
    }
    result = vornServers_.SetPlan(server, planWindow, static_cast<int>(number), 0);
    // Clearing waits until SetPlan has been called, since the project refers to these tasks; the
    // project's own entry goes last.
    for (const MonitorTask& task : tasks) vornServers_.ClearPlan(server, task.id, 1);
    vornServers_.ClearPlan(server, static_cast<int>(number), 0);
  }
  return result < 0 ? -1 : result;
}

}  // namespace tavix
