/*
 * Converts between the monitor scheme XML and a tree in memory: tasks hold windows, which hold
 * channels, and projects hold references to tasks by id. ReadDocument fills the tree through the
 * same CreateWindows, AddChannel and AddTaskRef that callers use to build one, and WriteDocument
 * walks it back into XML. The tree owns its nodes; the pointers handed out stay good while it
 * grows and die with ClearTasks or ClearProjects, which each read also calls. Walks run on cursors
 * stored in the tree, so a First call must come before its Next calls.
 */
#include "config/CMonitorSchemeFile.h"

#include "config/internal/XmlStoreIo.h"
#include "ui/base/TextConvert.h"

namespace tavix {

// Returns the code so that a caller can store the message and leave in one statement. Success does
// not reset the message, so LastError() tells something only after a call that returned an error.
int CMonitorSchemeFile::Fail(int code, const std::string& message) {
  lastError_ = Utf8TruncateBytes(message, 1023);
  return code;
}

int CMonitorSchemeFile::MissingAttribute(const char* name) {
  return Fail(-202, std::string("Not Found Attribute=[") + name + "]");
}

int CMonitorSchemeFile::Load(const std::string& path) {
  if (path.empty()) return Fail(kXmlNoPath, "Invalid Param");
  // Cleared before the file is touched, so a load that fails leaves no tasks or projects of the
  // former document behind.
  ClearTasks();
  ClearProjects();
  tinyxml2::XMLDocument doc;
  if (ReadXmlStoreFile(ResolveStorePath(path), doc) != XmlFileStatus::Ok) return Fail(kXmlFileFailed, "Load File Failed");
  return ReadDocument(doc);
}

// Builds straight into the members and stops at the first missing required attribute, keeping what
// was read so far. If the third task lacks "windows", two tasks remain and the projects are not
// read at all; if a channel of it lacks "presetPos", the third task stays too, with the channels
// before that one.
int CMonitorSchemeFile::ReadDocument(const tinyxml2::XMLDocument& doc) {
  ClearTasks();
  ClearProjects();
  const tinyxml2::XMLElement* root = doc.FirstChildElement("MonitorScheme");
  if (!root) return Fail(kXmlNoRoot, "Not Found Root Node");

  // The element is optional, and without it osd_ keeps its value. When present it needs all nine
  // attributes, and osd_ is assigned only after the last one was read.
  if (const tinyxml2::XMLElement* osd = root->FirstChildElement("OsdTxt")) {
    int32_t v[9];
    const char* names[9] = {"enable", "posX", "posY", "color", "fontSize", "font", "bold", "transparent", "bkcolor"};
    for (int i = 0; i < 9; ++i) {
      if (!ReadIntAttribute(osd, names[i], v[i])) return MissingAttribute(names[i]);
    }
    // v[i] belongs to names[i], so the list of names and this initializer must change together.
    osd_ = SchemeOsdText{v[0],
                         static_cast<int16_t>(v[1]),
                         static_cast<int16_t>(v[2]),
                         static_cast<uint32_t>(v[3]),
                         v[4],
                         v[5],
                         v[6],
                         v[7],
                         static_cast<uint32_t>(v[8])};
  }

  if (const tinyxml2::XMLElement* tasks = root->FirstChildElement("Tasks")) {
    int32_t creator = 0;
    if (!ReadIntAttribute(tasks, "idCreator", creator)) return MissingAttribute("idCreator");
    // Taken from the document, not worked out from the task ids: with idCreator 7 the next AddTask
    // gives 8, whatever ids the tasks below have.
    idCreator_ = creator;
    for (const tinyxml2::XMLElement* t = tasks->FirstChildElement("Task"); t; t = t->NextSiblingElement("Task")) {
      int32_t id = 0, windows = 0;
      std::string name;
      if (!ReadIntAttribute(t, "id", id)) return MissingAttribute("id");
      if (!ReadIntAttribute(t, "windows", windows)) return MissingAttribute("windows");
      if (!ReadTextAttribute(t, "name", name)) return MissingAttribute("name");
      auto task = std::make_unique<SchemeFileTask>();
      task->name = Utf8TruncateChars(name, kSchemeNameMax);
      task->windowCount = windows;
      task->id = id;
      // The vector may move its unique_ptrs when it grows, but the task itself stays where it is,
      // so this pointer holds.
      SchemeFileTask* raw = task.get();
      tasks_.push_back(std::move(task));
      // A count outside the slots, such as 300, stays in windowCount, but no window is created, so
      // the "Window" elements below find empty slots and are skipped.
      if (windows >= 0 && windows <= kSchemeWindowSlots) CreateWindows(raw, windows);
      for (const tinyxml2::XMLElement* w = t->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
        int32_t number = 0;
        if (!ReadIntAttribute(w, "wndNO", number)) return MissingAttribute("wndNO");
        // "wndNO" counts from 1 and slots from 0. In a task of 4 windows, number 3 goes to slot 2,
        // while number 5 finds slot 4 empty and is passed over without an error.
        if (number < 1 || number > kSchemeWindowSlots) continue;
        SchemeFileWindow* window = raw->windows[static_cast<size_t>(number - 1)].get();
        if (!window) continue;
        for (const tinyxml2::XMLElement* c = w->FirstChildElement("Channel"); c;
             c = c->NextSiblingElement("Channel")) {
          std::string cid;
          int32_t sub = 0, span = 0, preset = 0;
          if (!ReadTextAttribute(c, "id", cid)) return MissingAttribute("id");
          if (!ReadIntAttribute(c, "subStream", sub)) return MissingAttribute("subStream");
          if (!ReadIntAttribute(c, "timeSpan", span)) return MissingAttribute("timeSpan");
          if (!ReadIntAttribute(c, "presetPos", preset)) return MissingAttribute("presetPos");
          SchemeFileChannel* channel = AddChannel(window, cid, sub, span, preset);
          std::string text;
          // From here on a missing attribute is no error: WriteDocument leaves out "deviceId" and
          // "text" when empty, "no" at -1 and "devType" at 0.
          if (ReadTextAttribute(c, "deviceId", text)) channel->deviceId = Utf8TruncateChars(text, kSchemeIdMax);
          ReadIntAttribute(c, "no", channel->no);
          ReadIntAttribute(c, "devType", channel->devType);
          if (ReadTextAttribute(c, "text", text)) channel->text = Utf8TruncateChars(text, kSchemeTextMax);
        }
      }
    }
  }

  const tinyxml2::XMLElement* projects = root->FirstChildElement("Projects");
  // Not an error, since WriteDocument writes "Projects" only when there is at least one.
  if (!projects) return kXmlOk;
  for (const tinyxml2::XMLElement* p = projects->FirstChildElement("Project"); p;
       p = p->NextSiblingElement("Project")) {
    std::string name;
    if (!ReadTextAttribute(p, "name", name)) return MissingAttribute("name");
    auto project = std::make_unique<SchemeFileProject>();
    project->name = Utf8TruncateChars(name, kSchemeNameMax);
    ReadIntAttribute(p, "mode", project->mode);
    SchemeFileProject* raw = project.get();
    projects_.push_back(std::move(project));
    for (const tinyxml2::XMLElement* r = p->FirstChildElement("ITask"); r; r = r->NextSiblingElement("ITask")) {
      int32_t id = 0, run = 0;
      int64_t begin = 0;
      if (!ReadIntAttribute(r, "id", id)) return MissingAttribute("id");
      if (!ReadInt64Attribute(r, "beginTime", begin)) return MissingAttribute("beginTime");
      ReadIntAttribute(r, "runtime", run);
      // The end time is not read from the document; the reference gets 0.
      AddTaskRef(raw, id, begin, 0, run);
    }
  }
  return kXmlOk;
}

int CMonitorSchemeFile::Save(const std::string& path) {
  if (path.empty()) return Fail(kXmlNoPath, "Invalid Param");
  tinyxml2::XMLDocument doc;
  WriteDocument(doc);
  if (!WriteXmlStoreFile(ResolveStorePath(path), doc)) return Fail(kXmlFileFailed, "Save File Failed");
  return kXmlOk;
}

void CMonitorSchemeFile::WriteDocument(tinyxml2::XMLDocument& doc) const {
  StartXmlStoreDocument(doc, false);
  tinyxml2::XMLElement* root = doc.NewElement("MonitorScheme");
  doc.InsertEndChild(root);
  // A disabled text is left out whole, so its position, font and colours are not stored either.
  if (osd_.enable != 0) {
    tinyxml2::XMLElement* osd = root->InsertNewChildElement("OsdTxt");
    osd->SetAttribute("enable", osd_.enable);
    osd->SetAttribute("posX", static_cast<int>(osd_.posX));
    osd->SetAttribute("posY", static_cast<int>(osd_.posY));
    osd->SetAttribute("color", static_cast<unsigned>(osd_.color));
    osd->SetAttribute("fontSize", osd_.fontSize);
    osd->SetAttribute("font", osd_.font);
    osd->SetAttribute("bold", osd_.bold);
    osd->SetAttribute("transparent", osd_.transparent);
    osd->SetAttribute("bkcolor", static_cast<unsigned>(osd_.bkColor));
  }
  // Without tasks the id creator is not stored either, so the next read starts it at 0 and the
  // first new task gets id 1.
  if (!tasks_.empty()) {
    tinyxml2::XMLElement* tasks = root->InsertNewChildElement("Tasks");
    tasks->SetAttribute("idCreator", static_cast<unsigned>(idCreator_));
    for (const auto& task : tasks_) {
      tinyxml2::XMLElement* t = tasks->InsertNewChildElement("Task");
      t->SetAttribute("id", static_cast<unsigned>(task->id));
      t->SetAttribute("name", task->name.c_str());
      t->SetAttribute("windows", task->windowCount);
      // Both bounds are needed: AddTask accepts any window count and ReadDocument keeps one from
      // the file, so windowCount can exceed the slot array.
      for (int i = 0; i < task->windowCount && i < kSchemeWindowSlots; ++i) {
        const SchemeFileWindow* window = task->windows[static_cast<size_t>(i)].get();
        // AddTask sets the count without creating windows, so a slot below windowCount can be
        // empty.
        if (!window) continue;
        tinyxml2::XMLElement* w = t->InsertNewChildElement("Window");
        w->SetAttribute("wndNO", i + 1);
        for (const auto& channel : window->channels) {
          tinyxml2::XMLElement* c = w->InsertNewChildElement("Channel");
          c->SetAttribute("id", channel->id.c_str());
          c->SetAttribute("subStream", channel->subStream);
          c->SetAttribute("timeSpan", static_cast<unsigned>(channel->timeSpan));
          c->SetAttribute("presetPos", channel->presetPos);
          if (!channel->deviceId.empty()) c->SetAttribute("deviceId", channel->deviceId.c_str());
          if (channel->no != -1) c->SetAttribute("no", channel->no);
          if (channel->devType != 0) c->SetAttribute("devType", channel->devType);
          if (!channel->text.empty()) c->SetAttribute("text", channel->text.c_str());
        }
      }
    }
  }
  if (!projects_.empty()) {
    tinyxml2::XMLElement* projects = root->InsertNewChildElement("Projects");
    for (const auto& project : projects_) {
      tinyxml2::XMLElement* p = projects->InsertNewChildElement("Project");
      p->SetAttribute("name", project->name.c_str());
      p->SetAttribute("mode", project->mode);
      for (const auto& ref : project->refs) {
        tinyxml2::XMLElement* r = p->InsertNewChildElement("ITask");
        r->SetAttribute("id", static_cast<unsigned>(ref->taskId));
        r->SetAttribute("beginTime", ref->beginTime);
        r->SetAttribute("endTime", ref->endTime);
        r->SetAttribute("runtime", static_cast<unsigned>(ref->runTime));
      }
    }
  }
}

// Creates no windows: a caller that wants to add channels must call CreateWindows first, or
// GetWindow returns null.
SchemeFileTask* CMonitorSchemeFile::AddTask(const std::string& name, int windowCount) {
  if (name.empty()) return nullptr;
  auto task = std::make_unique<SchemeFileTask>();
  task->name = Utf8TruncateChars(name, kSchemeNameMax);
  task->windowCount = windowCount;
  task->id = ++idCreator_;
  tasks_.push_back(std::move(task));
  return tasks_.back().get();
}

// Fills only empty slots, so existing windows keep their channels. Going from 9 to 4 leaves slots
// 4 to 8 in memory; WriteDocument stops at 4, and a later count of 9 brings them back.
int CMonitorSchemeFile::CreateWindows(SchemeFileTask* task, int count) {
  if (!task || count < 0 || count > kSchemeWindowSlots) return -1;
  task->windowCount = count;
  for (int i = 0; i < count; ++i) {
    auto& slot = task->windows[static_cast<size_t>(i)];
    if (!slot) {
      slot = std::make_unique<SchemeFileWindow>();
      slot->index = i;
    }
  }
  return 0;
}

// Checks the index against the slots, not against windowCount; null also means that the window was
// never created.
SchemeFileWindow* CMonitorSchemeFile::GetWindow(SchemeFileTask* task, int index) {
  if (!task || index < 0 || index >= kSchemeWindowSlots) return nullptr;
  return task->windows[static_cast<size_t>(index)].get();
}

SchemeFileChannel* CMonitorSchemeFile::AddChannel(SchemeFileWindow* window, const std::string& id, int subStream,
                                                  int timeSpan, int presetPos) {
  if (!window) return nullptr;
  auto channel = std::make_unique<SchemeFileChannel>();
  channel->id = Utf8TruncateChars(id, kSchemeIdMax);
  channel->subStream = subStream;
  channel->timeSpan = timeSpan;
  channel->presetPos = presetPos;
  window->channels.push_back(std::move(channel));
  return window->channels.back().get();
}

SchemeFileProject* CMonitorSchemeFile::AddProject(const std::string& name) {
  if (name.empty()) return nullptr;
  auto project = std::make_unique<SchemeFileProject>();
  project->name = Utf8TruncateChars(name, kSchemeNameMax);
  projects_.push_back(std::move(project));
  return projects_.back().get();
}

// The task id is not looked up, so references can be added before their task exists.
SchemeFileTaskRef* CMonitorSchemeFile::AddTaskRef(SchemeFileProject* project, int taskId, int64_t beginTime,
                                                  int64_t endTime, int runTime) {
  if (!project) return nullptr;
  project->refs.push_back(std::make_unique<SchemeFileTaskRef>(SchemeFileTaskRef{taskId, beginTime, endTime, runTime}));
  return project->refs.back().get();
}

SchemeFileTask* CMonitorSchemeFile::FirstTask() {
  taskCursor_ = 0;
  return NextTask();
}

// At the end the cursor stays there and each further call gives null until FirstTask. There is one
// cursor per object, so a second walk over the tasks inside a first one would move it.
SchemeFileTask* CMonitorSchemeFile::NextTask() {
  return taskCursor_ < tasks_.size() ? tasks_[taskCursor_++].get() : nullptr;
}

SchemeFileProject* CMonitorSchemeFile::FirstProject() {
  projectCursor_ = 0;
  return NextProject();
}

SchemeFileProject* CMonitorSchemeFile::NextProject() {
  return projectCursor_ < projects_.size() ? projects_[projectCursor_++].get() : nullptr;
}

// The cursor lies in the window, so walks over two different windows do not disturb each other.
SchemeFileChannel* CMonitorSchemeFile::FirstChannel(SchemeFileWindow* window) {
  if (!window) return nullptr;
  window->cursor = 0;
  return NextChannel(window);
}

SchemeFileChannel* CMonitorSchemeFile::NextChannel(SchemeFileWindow* window) {
  if (!window || window->cursor >= window->channels.size()) return nullptr;
  return window->channels[window->cursor++].get();
}

SchemeFileTaskRef* CMonitorSchemeFile::FirstTaskRef(SchemeFileProject* project) {
  if (!project) return nullptr;
  project->cursor = 0;
  return NextTaskRef(project);
}

SchemeFileTaskRef* CMonitorSchemeFile::NextTaskRef(SchemeFileProject* project) {
  if (!project || project->cursor >= project->refs.size()) return nullptr;
  return project->refs[project->cursor++].get();
}

// Also restarts the ids at 1. A caller that must not reuse ids has to call SetIdCreator
// afterwards.
void CMonitorSchemeFile::ClearTasks() {
  tasks_.clear();
  taskCursor_ = 0;
  idCreator_ = 0;
}

void CMonitorSchemeFile::ClearProjects() {
  projects_.clear();
  projectCursor_ = 0;
}

}  // namespace tavix
