/*
 * Keeps monitor tasks and projects in two maps keyed by name and moves them to and from XML
 * through CMonitorSchemeFile. Load and Reload accept a partly readable document, while Import
 * takes a file whole or not at all. Edits change memory only and wait for Save, except
 * AddTaskChannel and RemoveDevice, which also apply their one change to a fresh copy of the file.
 * Public methods call each other with lock_ held, so it must allow the same thread to enter again.
 */
#include "config/CMonitorSchemeStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/CMonitorSchemeFile.h"
#include "config/internal/XmlStoreIo.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

// Must stay in ascending order, because LayoutSizeFor takes the first size that is large enough.
constexpr int kLayouts[] = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121};

// Counts characters, not bytes. A longer name would be cut in the file, and two names alike up to
// the cut would become one task when read back.
bool NameFits(const std::string& name) { return !name.empty() && Utf8Length(name) <= kSchemeNameMax; }

// The tasks and projects of a scheme document (none for no document). With whole, any
// error of the document refuses it: its result; else what was read before the error.
int ReadSchemes(const tinyxml2::XMLDocument* doc, bool whole, std::map<std::string, MonitorTask>& tasks,
                std::map<std::string, MonitorProject>& projects) {
  CMonitorSchemeFile file;
  if (doc) {
    const int rc = file.ReadDocument(*doc);
    if (whole && rc != 0) return rc;
  }
  for (SchemeFileTask* t = file.FirstTask(); t; t = file.NextTask()) {
    MonitorTask task;
    task.name = t->name;
    task.id = t->id;
    task.windowCount = t->windowCount;
    for (int i = 0; i < t->windowCount && i < kSchemeWindowSlots; ++i) {
      SchemeFileWindow* window = file.GetWindow(t, i);
      // A window without channels gets no entry in the map; the task's windowCount alone tells
      // that it exists.
      if (!window || window->channels.empty()) continue;
      std::vector<MonitorTaskChannel>& list = task.windows[i];
      for (SchemeFileChannel* c = file.FirstChannel(window); c; c = file.NextChannel(window)) {
        MonitorTaskChannel channel;
        CMonitorSchemeStore::DecodeChannelId(c->id, channel.deviceId, channel.channelIndex);
        channel.streamType = c->subStream;
        channel.stayTime = c->timeSpan;
        channel.preset = c->presetPos;
        list.push_back(channel);
      }
    }
    // Names are the keys, so of two tasks with one name in the document the later one wins.
    tasks[task.name] = task;
  }
  for (SchemeFileProject* p = file.FirstProject(); p; p = file.NextProject()) {
    MonitorProject project;
    project.name = p->name;
    project.mode = p->mode;
    for (SchemeFileTaskRef* r = file.FirstTaskRef(p); r; r = file.NextTaskRef(p)) {
      TimedEntry entry;
      entry.taskId = r->taskId;
      entry.beginTime = r->beginTime;
      entry.runTime = r->runTime;
      project.entries.push_back(entry);
    }
    projects[project.name] = project;
  }
  return 0;
}

// Adds the channel to the named task of the maps: 0, -1 no such task, -2 the camera stands
// in the task already, kRefused a window outside the slots.
int AddChannelTo(std::map<std::string, MonitorTask>& tasks, const std::string& taskName, int window,
                 const MonitorTaskChannel& channel) {
  auto it = tasks.find(taskName);
  if (it == tasks.end()) return -1;
  MonitorTask& task = it->second;
  for (const auto& [index, channels] : task.windows) {
    // Windows at or beyond windowCount are not saved, so a camera left in one does not count as
    // present.
    if (index < 0 || index >= task.windowCount) continue;
    for (const MonitorTaskChannel& c : channels) {
      if (c.deviceId == channel.deviceId && c.channelIndex == channel.channelIndex) return -2;
    }
  }
  if (window < 0 || window >= kSchemeWindowSlots) return CMonitorSchemeStore::kRefused;
  // The layout grows to the next listed size and never shrinks here: window 9 in a task of 9 needs
  // ten places and makes it 13.
  if (task.windowCount < window + 1) task.windowCount = CMonitorSchemeStore::LayoutSizeFor(window);
  task.windows[window].push_back(channel);
  return 0;
}

}  // namespace

CMonitorSchemeStore::CMonitorSchemeStore() { lock_.Init(); }

// The window counts from 0: window 3 gives 4, window 4 needs five places and gives 6. Past the
// table the exact number is used, so window 121 gives 122.
int CMonitorSchemeStore::LayoutSizeFor(int window) {
  for (int size : kLayouts) {
    if (size >= window + 1) return size;
  }
  return window + 1;
}

void CMonitorSchemeStore::DecodeChannelId(const std::string& id, int& device, int& channel) {
  int64_t value = 0;
  size_t i = 0;
  while (i < id.size() && (id[i] == ' ' || id[i] == '\t')) ++i;
  // The bound stops the loop at 999999999999 at most, so the sum cannot overflow and the device
  // number below, at most 99999999, fits an int. Further digits are ignored, and text without
  // digits gives 0.
  for (; i < id.size() && id[i] >= '0' && id[i] <= '9' && value < 100000000000LL; ++i) value = value * 10 + (id[i] - '0');
  // Up to 100000 the number is the device itself, so 37 gives device 37, channel 0. Above that,
  // the last four digits are split off and the last three of them are the channel: 120005 gives
  // device 12, channel 5.
  if (value <= 100000) {
    device = static_cast<int>(value);
    channel = 0;
  } else {
    device = static_cast<int>(value / 10000);
    channel = static_cast<int>(value % 1000);
  }
}

int CMonitorSchemeStore::Load(const std::string& path) {
  CScopedLock guard(lock_);
  // Kept even when the parse fails, so Reload can try the same file again.
  path_ = ResolveStorePath(path);
  return Parse(path_);
}

int CMonitorSchemeStore::Reload() {
  CScopedLock guard(lock_);
  return Load(path_);
}

int CMonitorSchemeStore::Parse(const std::string& path) {
  CScopedLock guard(lock_);
  tinyxml2::XMLDocument doc;
  const XmlFileStatus status = ReadXmlStoreFile(ResolveStorePath(path), doc);
  // This flag makes Save refuse, so schemes that never came from the unreadable file cannot
  // replace it. The next parse that gets any other status lowers it.
  loadFailed_ = status == XmlFileStatus::Unreadable;
  if (status == XmlFileStatus::Unreadable || status == XmlFileStatus::Malformed) return -1;  // schemes kept
  std::map<std::string, MonitorTask> tasks;
  std::map<std::string, MonitorProject> projects;
  // A partly read file still gives what was read.
  ReadSchemes(status == XmlFileStatus::Ok ? &doc : nullptr, false, tasks, projects);
  tasks_.swap(tasks);
  projects_.swap(projects);
  return 0;
}

// Gives 0 when read, 1 when there is nothing to read (no path, no file or an empty one) and -1
// otherwise. The parser gets only the text, not the path, so a malformed file stays where it is.
// On -1 the maps may be untouched, but callers must not use them.
int CMonitorSchemeStore::ReadWhole(const std::string& path, std::map<std::string, MonitorTask>& tasks,
                                   std::map<std::string, MonitorProject>& projects) {
  std::string text;
  std::error_code ec;
  const std::filesystem::path file(ResolveStorePath(path));
  if (path.empty() || !std::filesystem::exists(file, ec)) return 1;
  if (!std::filesystem::is_regular_file(file, ec)) return -1;
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return -1;
  tinyxml2::XMLDocument doc;
  const XmlFileStatus status = ParseXmlStoreText(text, doc);
  if (status == XmlFileStatus::Empty) return 1;
  if (status != XmlFileStatus::Ok) return -1;
  return ReadSchemes(&doc, true, tasks, projects) == 0 ? 0 : -1;
}

int CMonitorSchemeStore::Import(const std::string& path) {
  std::map<std::string, MonitorTask> tasks;
  std::map<std::string, MonitorProject> projects;
  // Here 1, a missing or empty file, is a failure too; otherwise the import would wipe the
  // schemes. The file is read before the lock is taken, so other threads wait only for the swap.
  if (ReadWhole(path, tasks, projects) != 0) return -1;
  CScopedLock guard(lock_);
  tasks_.swap(tasks);
  projects_.swap(projects);
  return 0;
}

int CMonitorSchemeStore::Save(const std::string& path) {
  if (path.empty()) return kXmlNoPath;
  const std::string target = ResolveStorePath(path);
  {
    CScopedLock guard(lock_);
    if (loadFailed_) return kXmlLoadFailed;
  }
  CMonitorSchemeFile file;
  {
    // The existing file gives the "OsdTxt" to keep; one that is there but cannot be read
    // is never written over.
    tinyxml2::XMLDocument existing;
    const XmlFileStatus status = ReadXmlStoreFile(target, existing);
    if (status == XmlFileStatus::Unreadable) return kXmlLoadFailed;
    if (status == XmlFileStatus::Ok) file.ReadDocument(existing);
  }
  // Only the "OsdTxt" is wanted from the old file; the tasks and projects come from memory.
  file.ClearTasks();
  file.ClearProjects();
  {
    CScopedLock guard(lock_);
    for (const auto& [name, task] : tasks_) {
      SchemeFileTask* t = file.AddTask(name, task.windowCount);
      if (!t) continue;
      // AddTask numbered the task with its own counter; the stored id must replace that, because
      // project entries name tasks by it.
      t->id = task.id;
      file.CreateWindows(t, task.windowCount);
      for (const auto& [index, channels] : task.windows) {
        if (index < 0 || index >= task.windowCount) continue;
        SchemeFileWindow* window = file.GetWindow(t, index);
        // CreateWindows refuses a count above the slots, and then there is no window to fill.
        if (!window) continue;
        for (const MonitorTaskChannel& c : channels) {
          char id[48];
          // Writes device, a fixed 0 and the channel padded to three digits: device 12, channel 5
          // becomes "120005", which DecodeChannelId splits again.
          std::snprintf(id, sizeof id, "%d%d%03d", c.deviceId, 0, c.channelIndex);
          file.AddChannel(window, id, c.streamType, c.stayTime, c.preset);
        }
      }
    }
    for (const auto& [name, project] : projects_) {
      SchemeFileProject* p = file.AddProject(name);
      if (!p) continue;
      p->mode = project.mode;
      for (const TimedEntry& entry : project.entries) file.AddTaskRef(p, entry.taskId, entry.beginTime, 0, entry.runTime);
    }
  }
  // Written after the lock is released, so the file holds the schemes as they were during the copy
  // above.
  return file.Save(target);
}

int CMonitorSchemeStore::SaveDefault() {
  std::string path;
  {
    CScopedLock guard(lock_);
    path = path_;
  }
  return Save(path);
}

// One above the largest id in use, 1 for an empty store. With ids 2 and 7 it gives 8, but 3 once
// task 7 is removed; RemoveTask drops the project entries of 7, so they do not pass to the new
// task.
int CMonitorSchemeStore::NextTaskId() {
  CScopedLock guard(lock_);
  int largest = 0;
  for (const auto& [name, task] : tasks_) largest = std::max(largest, task.id);
  return largest + 1;
}

int CMonitorSchemeStore::AddTask(const std::string& name, MonitorTask& task) {
  if (!NameFits(name)) return kRefused;
  // Held from the choice of the id to the insertion, so two threads cannot get the same id. The
  // caller's task receives the id and name; a stored task of that name is replaced.
  CScopedLock guard(lock_);
  task.id = NextTaskId();
  task.name = name;
  tasks_[name] = task;
  return 0;
}

// Unlike AddTask it keeps the id the caller gives, and the name is forced to equal the map key.
int CMonitorSchemeStore::SetTask(const std::string& name, const MonitorTask& task) {
  if (!NameFits(name)) return kRefused;
  CScopedLock guard(lock_);
  MonitorTask& stored = tasks_[name];
  stored = task;
  stored.name = name;
  return 0;
}

int CMonitorSchemeStore::RemoveTask(const std::string& name) {
  CScopedLock guard(lock_);
  auto it = tasks_.find(name);
  if (it == tasks_.end()) return -1;
  // Copied before the erase, which ends the life of the task that the iterator points to.
  const int id = it->second.id;
  tasks_.erase(it);
  for (auto& [pname, project] : projects_) {
    std::erase_if(project.entries, [id](const TimedEntry& e) { return e.taskId == id; });
  }
  return 0;
}

// An empty name asks for all tasks, in name order. The result is 0 even when nothing matches, so
// the caller must look at the list.
int CMonitorSchemeStore::GetTasks(const std::string& name, std::vector<MonitorTask>& out) {
  CScopedLock guard(lock_);
  out.clear();
  if (name.empty()) {
    for (const auto& [key, task] : tasks_) out.push_back(task);
  } else if (auto it = tasks_.find(name); it != tasks_.end()) {
    out.push_back(it->second);
  }
  return 0;
}

int CMonitorSchemeStore::GetTaskById(int id, std::vector<MonitorTask>& out) {
  CScopedLock guard(lock_);
  out.clear();
  // Ids are not forced to be unique, as SetTask and files bring their own; the first match in name
  // order is returned.
  for (const auto& [key, task] : tasks_) {
    if (task.id == id) {
      out.push_back(task);
      break;
    }
  }
  return 0;
}

int CMonitorSchemeStore::TaskExists(const std::string& name) {
  std::vector<MonitorTask> list;
  GetTasks(name, list);
  return list.empty() ? 0 : 1;
}

int CMonitorSchemeStore::SetProject(const std::string& name, const MonitorProject& project) {
  if (!NameFits(name)) return kRefused;
  CScopedLock guard(lock_);
  MonitorProject& stored = projects_[name];
  stored = project;
  stored.name = name;
  return 0;
}

// A null name becomes an empty one, which NameFits refuses; building a std::string from null would
// be undefined.
int CMonitorSchemeStore::SetProject(const char* name, const MonitorProject& project) {
  return SetProject(std::string(name ? name : ""), project);
}

int CMonitorSchemeStore::RemoveProject(const std::string& name) {
  CScopedLock guard(lock_);
  return projects_.erase(name) ? 0 : -1;
}

int CMonitorSchemeStore::GetProjects(const std::string& name, std::vector<MonitorProject>& out) {
  CScopedLock guard(lock_);
  out.clear();
  if (name.empty()) {
    for (const auto& [key, project] : projects_) out.push_back(project);
  } else if (auto it = projects_.find(name); it != projects_.end()) {
    out.push_back(it->second);
  }
  return 0;
}

int CMonitorSchemeStore::ProjectExists(const std::string& name) {
  std::vector<MonitorProject> list;
  GetProjects(name, list);
  return list.empty() ? 0 : 1;
}

int CMonitorSchemeStore::AddTaskChannel(const std::string& taskName, int window, const MonitorTaskChannel& channel) {
  std::string path;
  {
    CScopedLock guard(lock_);
    const int rc = AddChannelTo(tasks_, taskName, window, channel);
    if (rc != 0) return rc;
    path = path_;
  }
  // Only this change reaches the file: other changes in memory wait for a save of their own.
  if (path.empty()) return 0;  // a store never loaded from a file keeps memory only
  // A second store holds the file's state, so its Save writes that plus this one change and none
  // of the unsaved edits here. If this part fails, the change in memory stays.
  CMonitorSchemeStore file;
  const int read = ReadWhole(path, file.tasks_, file.projects_);
  if (read == 1) return 0;  // no file yet: memory only
  if (read != 0) return kXmlLoadFailed;  // a file that does not read whole is not written over
  if (AddChannelTo(file.tasks_, taskName, window, channel) != 0) return 0;  // not in the file yet: memory only
  return file.Save(path);
}

int CMonitorSchemeStore::RemoveDevice(int deviceId) {
  auto removeFrom = [deviceId](std::map<std::string, MonitorTask>& tasks) {
    for (auto& [name, task] : tasks) {
      for (auto& [index, channels] : task.windows) {
        // The window keeps its place with an empty list, and the task's layout does not shrink.
        std::erase_if(channels, [deviceId](const MonitorTaskChannel& c) { return c.deviceId == deviceId; });
      }
    }
  };
  std::string path;
  {
    CScopedLock guard(lock_);
    removeFrom(tasks_);
    path = path_;
  }
  // As for an added channel, only this change reaches the file.
  if (path.empty()) return 0;
  CMonitorSchemeStore file;
  const int read = ReadWhole(path, file.tasks_, file.projects_);
  if (read == 1) return 0;
  if (read != 0) return kXmlLoadFailed;
  removeFrom(file.tasks_);
  return file.Save(path);
}

}  // namespace tavix
