#include "config/CMonitorSchemeStore.h"

#include <algorithm>
#include <cstdio>

#include "config/CMonitorSchemeFile.h"
#include "config/internal/XmlStoreIo.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

constexpr int kLayouts[] = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121};

bool NameFits(const std::string& name) { return !name.empty() && Utf8Length(name) <= kSchemeNameMax; }

}  // namespace

CMonitorSchemeStore::CMonitorSchemeStore() { lock_.Init(); }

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
  for (; i < id.size() && id[i] >= '0' && id[i] <= '9' && value < 100000000000LL; ++i) value = value * 10 + (id[i] - '0');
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
  loadFailed_ = status == XmlFileStatus::Unreadable;
  if (status == XmlFileStatus::Unreadable || status == XmlFileStatus::Malformed) return -1;  // schemes kept
  CMonitorSchemeFile file;
  if (status == XmlFileStatus::Ok) file.ReadDocument(doc);  // a partly read file still gives what was read
  std::map<std::string, MonitorTask> tasks;
  std::map<std::string, MonitorProject> projects;
  for (SchemeFileTask* t = file.FirstTask(); t; t = file.NextTask()) {
    MonitorTask task;
    task.name = t->name;
    task.id = t->id;
    task.windowCount = t->windowCount;
    for (int i = 0; i < t->windowCount && i < kSchemeWindowSlots; ++i) {
      SchemeFileWindow* window = file.GetWindow(t, i);
      if (!window || window->channels.empty()) continue;
      std::vector<MonitorTaskChannel>& list = task.windows[i];
      for (SchemeFileChannel* c = file.FirstChannel(window); c; c = file.NextChannel(window)) {
        MonitorTaskChannel channel;
        DecodeChannelId(c->id, channel.deviceId, channel.channelIndex);
        channel.streamType = c->subStream;
        channel.stayTime = c->timeSpan;
        channel.preset = c->presetPos;
        list.push_back(channel);
      }
    }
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
  file.ClearTasks();
  file.ClearProjects();
  {
    CScopedLock guard(lock_);
    for (const auto& [name, task] : tasks_) {
      SchemeFileTask* t = file.AddTask(name, task.windowCount);
      if (!t) continue;
      t->id = task.id;
      file.CreateWindows(t, task.windowCount);
      for (const auto& [index, channels] : task.windows) {
        if (index < 0 || index >= task.windowCount) continue;
        SchemeFileWindow* window = file.GetWindow(t, index);
        if (!window) continue;
        for (const MonitorTaskChannel& c : channels) {
          char id[48];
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

int CMonitorSchemeStore::NextTaskId() {
  CScopedLock guard(lock_);
  int largest = 0;
  for (const auto& [name, task] : tasks_) largest = std::max(largest, task.id);
  return largest + 1;
}

int CMonitorSchemeStore::AddTask(const std::string& name, MonitorTask& task) {
  if (!NameFits(name)) return kRefused;
  CScopedLock guard(lock_);
  task.id = NextTaskId();
  tasks_[name] = task;
  return 0;
}

int CMonitorSchemeStore::SetTask(const std::string& name, const MonitorTask& task) {
  if (!NameFits(name)) return kRefused;
  CScopedLock guard(lock_);
  tasks_[name] = task;
  return 0;
}

int CMonitorSchemeStore::RemoveTask(const std::string& name) {
  CScopedLock guard(lock_);
  auto it = tasks_.find(name);
  if (it == tasks_.end()) return -1;
  const int id = it->second.id;
  tasks_.erase(it);
  for (auto& [pname, project] : projects_) {
    std::erase_if(project.entries, [id](const TimedEntry& e) { return e.taskId == id; });
  }
  return 0;
}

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
  projects_[name] = project;
  return 0;
}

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
  {
    CScopedLock guard(lock_);
    auto it = tasks_.find(taskName);
    if (it == tasks_.end()) return -1;
    MonitorTask& task = it->second;
    for (const auto& [index, channels] : task.windows) {
      if (index < 0 || index >= task.windowCount) continue;
      for (const MonitorTaskChannel& c : channels) {
        if (c.deviceId == channel.deviceId && c.channelIndex == channel.channelIndex) return -2;
      }
    }
    if (window < 0 || window >= kSchemeWindowSlots) return kRefused;
    if (task.windowCount < window + 1) task.windowCount = LayoutSizeFor(window);
    task.windows[window].push_back(channel);
  }
  int rc = SaveDefault();
  return rc == kXmlNoPath ? 0 : rc;  // a store never loaded from a file keeps memory only
}

int CMonitorSchemeStore::RemoveDevice(int deviceId) {
  {
    CScopedLock guard(lock_);
    for (auto& [name, task] : tasks_) {
      for (auto& [index, channels] : task.windows) {
        std::erase_if(channels, [deviceId](const MonitorTaskChannel& c) { return c.deviceId == deviceId; });
      }
    }
  }
  int rc = SaveDefault();
  return rc == kXmlNoPath ? 0 : rc;
}

}  // namespace tavix
