/*
 * Builds display plans in memory and prints them as XML. VornPlanStore keeps two tables by number:
 * tasks, which MakeTask fills one channel at a time, and projects, whose documents MakeProject
 * fills with clones of those tasks plus a start time. BuildPlanXml finds a task or project and
 * prints it through VornPlanDocument::WriteXml, which copies the text out if it fits. A task has
 * to be made before a project can take it, and later changes to the task do not reach the
 * project's clone.
 */
#include "libs/wallclient/VornPlan.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

namespace tavix::wallclient {
namespace {

// Works byte by byte, so an ampersand it has just written is not escaped again. Line breaks and
// tabs become character references because an XML reader turns raw ones inside an attribute value
// into spaces.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default: out += c;
    }
  }
  return out;
}

// Element lines in the print layout: four spaces per level, " />" for an empty element.
class XmlPrinter {
 public:
  void Open(int level, const char* name, const std::string& attributes, bool empty) {
    out_.append(static_cast<size_t>(level) * 4, ' ');
    out_ += '<';
    out_ += name;
    out_ += attributes;
    out_ += empty ? " />\n" : ">\n";
  }
  void Close(int level, const char* name) {
    out_.append(static_cast<size_t>(level) * 4, ' ');
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }
  std::string& Text() { return out_; }

 private:
  std::string out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
};

std::string Attr(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + Escaped(value) + "\""; }
std::string Attr(const char* name, int64_t value) { return Attr(name, std::to_string(value)); }

std::string ChannelAttributes(const VornTaskChannel& c) {
  std::string a = Attr("id", c.id) + Attr("subStream", c.subStream) +
                  Attr("timeSpan", static_cast<int64_t>(static_cast<uint32_t>(c.timeSpan))) + Attr("presetPos", c.presetPos);
  if (!c.deviceId.empty()) a += Attr("deviceId", c.deviceId);
  if (c.no != -1) a += Attr("no", c.no);
  if (c.devType != 0) a += Attr("devType", c.devType);
  if (!c.text.empty()) a += Attr("text", c.text);
  if (!c.devInfo.empty()) a += Attr("devInfo", c.devInfo);
  return a;
}

void PrintTask(XmlPrinter& p, const VornTask& task) {
  std::vector<const VornTaskWindow*> windows;
  for (int i = 0; i < task.windowCount && i < kMaxTaskWindows; ++i) {
    if (task.windows[i]) windows.push_back(task.windows[i].get());
  }
  const std::string attributes = Attr("id", static_cast<int64_t>(static_cast<uint32_t>(task.id))) + Attr("name", task.name) + Attr("windows", task.windowCount);
  p.Open(2, "Task", attributes, windows.empty());
  if (windows.empty()) return;
  for (const VornTaskWindow* w : windows) {
    // Windows count from 0 in memory and from 1 in the text: index 0 prints as wndNO 1.
    p.Open(3, "Window", Attr("wndNO", w->index + 1), w->channels.empty());
    if (w->channels.empty()) continue;
    for (const VornTaskChannel& c : w->channels) p.Open(4, "Channel", ChannelAttributes(c), true);
    p.Close(3, "Window");
  }
  p.Close(2, "Task");
}

std::string Cut(const std::string& text, size_t most) { return text.size() > most ? text.substr(0, most) : text; }

}  // namespace

// A VornTask cannot be copied as a whole because its windows are unique_ptr, so each existing
// window is copied into a new object along with its channels.
std::unique_ptr<VornTask> VornTask::Clone() const {
  auto copy = std::make_unique<VornTask>();
  copy->name = name;
  copy->windowCount = windowCount;
  copy->id = id;
  for (int i = 0; i < kMaxTaskWindows; ++i) {
    if (windows[i]) copy->windows[i] = std::make_unique<VornTaskWindow>(*windows[i]);
  }
  return copy;
}

void VornPlanDocument::AddTask(std::unique_ptr<VornTask> task) {
  // Replaces whatever id the task had. Ids run 1, 2, 3 within one document, and nextTaskId_ holds
  // the last one given, which idCreator prints.
  task->id = nextTaskId_ + 1;
  nextTaskId_ = task->id;
  tasks_.push_back(std::move(task));
}

VornProjectEntry& VornPlanDocument::Entry(const std::string& name) {
  for (auto& e : entries_) {
    if (e->name == name) return *e;
  }
  entries_.push_back(std::make_unique<VornProjectEntry>());
  entries_.back()->name = name;
  return *entries_.back();
}

std::string VornPlanDocument::XmlText() const {
  XmlPrinter p;
  const bool empty = tasks_.empty() && entries_.empty();
  p.Open(0, "MonitorScheme", "", empty);
  if (empty) return p.Text();
  if (!tasks_.empty()) {
    p.Open(1, "Tasks", Attr("idCreator", static_cast<int64_t>(static_cast<uint32_t>(nextTaskId_))), false);
    for (const auto& t : tasks_) PrintTask(p, *t);
    p.Close(1, "Tasks");
  }
  if (!entries_.empty()) {
    p.Open(1, "Projects", "", false);
    for (const auto& e : entries_) {
      p.Open(2, "Project", Attr("name", e->name), e->items.empty());
      if (e->items.empty()) continue;
      for (const VornProjectItem& item : e->items) {
        p.Open(3, "ITask", Attr("id", item.taskId) + Attr("beginTime", item.beginTime) + Attr("endTime", item.endTime), true);
      }
      p.Close(2, "Project");
    }
    p.Close(1, "Projects");
  }
  p.Close(0, "MonitorScheme");
  return p.Text();
}

int VornPlanDocument::WriteXml(char* buffer, int bufferSize, int* length) {
  if (buffer == nullptr || length == nullptr) {
    error_ = "Invalid Param";
    return -101;
  }
  const std::string text = XmlText();
  // The smaller of the caller's size and kMaxText counts, and the NUL needs a byte of it: a text
  // of 100 characters fits 101 bytes but not 100.
  const size_t room = static_cast<size_t>(std::min(bufferSize, kMaxText));
  if (text.size() + 1 > room) {
    error_ = "Document to String Failed";
    return -102;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<int>(text.size());
  return 0;
}

void VornPlanDocument::Clear() {
  entries_.clear();
  tasks_.clear();
  nextTaskId_ = 0;
}

bool HoldsSeparator(const char* text) {
  // Read as unsigned char: with a signed char, bytes of 0x80 and up, as in UTF-8 text, would be
  // negative and count as control bytes. The text must not be null.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == '&' || *p == '=' || *p == '@' || *p == '$' || *p < 0x20 || *p == 0x7f) return true;
  }
  return false;
}

// MakeProject takes projectLock and then taskLock; taking them the other way round elsewhere could
// deadlock.
struct VornPlanStore::Tables {
  std::mutex taskLock;
  std::map<int32_t, std::unique_ptr<VornTask>> tasks;  // guarded by taskLock
  std::mutex projectLock;
  std::map<int32_t, std::unique_ptr<VornPlanDocument>> projects;  // guarded by projectLock
};

VornPlanStore::VornPlanStore() : tables_(std::make_unique<Tables>()) {}
VornPlanStore::~VornPlanStore() = default;

int VornPlanStore::MakeTask(int32_t taskId, const VornTaskItem& in) {
  VornTaskItem item = in;
  // Texts are bounded by their fields whatever the caller left in them.
  item.deviceAddress[31] = item.deviceUser[31] = item.devicePassword[31] = '\0';
  if (HoldsSeparator(item.deviceAddress) || HoldsSeparator(item.deviceUser) || HoldsSeparator(item.devicePassword)) return -19;
  char id[64];
  // An address cam1, port 80 and channel 2 give cam1$80$2. The longest result is 31 + 1 + 11 + 1 +
  // 11 = 55 characters, which fits the array; Cut below brings it down to 31.
  std::snprintf(id, sizeof(id), "%s$%d$%d", item.deviceAddress, item.devicePort, item.channel);
  char info[512];
  std::snprintf(info, sizeof(info), "%s@%d@%s@%s$%d", item.deviceAddress, item.devicePort, item.deviceUser, item.devicePassword, item.channel);

  std::lock_guard<std::mutex> guard(tables_->taskLock);
  auto found = tables_->tasks.find(taskId);
  std::unique_ptr<VornTask> made;
  VornTask* task = found == tables_->tasks.end() ? nullptr : found->second.get();
  // A new task stays in made until its channel has been added, so a -13 below leaves nothing of it
  // in the table. A windowCount outside 0 to 64 makes no windows, which also ends in -13.
  if (task == nullptr) {
    made = std::make_unique<VornTask>();
    made->name = std::to_string(taskId);
    made->id = taskId;
    made->windowCount = item.windowCount;
    if (item.windowCount >= 0 && item.windowCount <= kMaxTaskWindows) {
      for (int i = 0; i < item.windowCount; ++i) {
        made->windows[i] = std::make_unique<VornTaskWindow>();
        made->windows[i]->index = i;
      }
    }
    task = made.get();
  }
  // The range tests come first because they guard the array index after them. For an existing task
  // the item's own count is not enough: with 4 windows made, a count of 9 and an index of 5 pass
  // the ranges, but windows[5] is null.
  if (item.windowIndex < 0 || item.windowIndex > item.windowCount - 1 || item.windowIndex >= kMaxTaskWindows ||
      !task->windows[item.windowIndex]) {
    return -13;
  }
  VornTaskChannel channel;
  channel.id = Cut(id, 31);
  channel.subStream = item.subStream;
  channel.timeSpan = item.timeSpan;
  channel.presetPos = item.presetPos;
  channel.devInfo = Cut(info, 255);
  task->windows[item.windowIndex]->channels.push_back(std::move(channel));
  if (made) tables_->tasks.emplace(taskId, std::move(made));
  return 0;
}

int VornPlanStore::MakeProject(int32_t projectId, int32_t taskId, int32_t hour, int32_t minute, int64_t now) {
  std::lock_guard<std::mutex> guard(tables_->projectLock);
  auto& document = tables_->projects[projectId];
  if (!document) document = std::make_unique<VornPlanDocument>();
  VornProjectEntry& entry = document->Entry(std::to_string(projectId));
  std::unique_ptr<VornTask> copy;
  {
    std::lock_guard<std::mutex> taskGuard(tables_->taskLock);
    auto found = tables_->tasks.find(taskId);
    if (found == tables_->tasks.end()) return -15;
    copy = found->second->Clone();
  }
  // The pointer is taken before the move; the document then owns the task. AddTask renumbers the
  // clone, so the item below must use added->id and not taskId: task 7 put first into a project
  // becomes 1.
  VornTask* added = copy.get();
  document->AddTask(std::move(copy));
  const time_t present = static_cast<time_t>(now);
  std::tm local{};
  // Starts from today's local date and replaces the time of day, so 8 and 30 mean today at
  // 08:30:00. mktime carries values that run over (hour 25 becomes 01:00 tomorrow), and tm_isdst
  // -1 lets it work out daylight saving.
  localtime_r(&present, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  const time_t begin = mktime(&local);
  entry.items.push_back(VornProjectItem{static_cast<uint32_t>(added->id), static_cast<uint32_t>(begin), 0});
  return 0;
}

int VornPlanStore::Clear(int32_t id, int32_t kind) {
  if (kind != 0) {
    std::lock_guard<std::mutex> guard(tables_->taskLock);
    return tables_->tasks.erase(id) == 0 ? -10 : 0;
  }
  std::lock_guard<std::mutex> guard(tables_->projectLock);
  return tables_->projects.erase(id) == 0 ? -16 : 0;
}

int VornPlanStore::BuildPlanXml(int32_t id, int32_t kind, char* buffer, int bufferSize, int* length) {
  if (kind != 0) {
    std::lock_guard<std::mutex> guard(tables_->taskLock);
    auto found = tables_->tasks.find(id);
    if (found == tables_->tasks.end()) return -10;
    // A single task is printed through a temporary document, which renumbers the clone: task 7
    // comes out with id 1 and the name 7.
    VornPlanDocument document;
    document.AddTask(found->second->Clone());
    return document.WriteXml(buffer, bufferSize, length) == 0 ? 0 : -11;
  }
  std::lock_guard<std::mutex> guard(tables_->projectLock);
  auto found = tables_->projects.find(id);
  if (found == tables_->projects.end()) return -16;
  // Printed under the lock, as Clear from another thread could otherwise erase the document
  // meanwhile. Both WriteXml failures, -101 and -102, become -11.
  return found->second->WriteXml(buffer, bufferSize, length) == 0 ? 0 : -11;
}

void VornPlanStore::ClearAll() {
  {
    // The two locks are taken one after the other and not together, so this cannot deadlock with
    // MakeProject.
    std::lock_guard<std::mutex> guard(tables_->projectLock);
    tables_->projects.clear();
  }
  std::lock_guard<std::mutex> guard(tables_->taskLock);
  tables_->tasks.clear();
}

}  // namespace tavix::wallclient
