#pragma once
// Reader and writer of the monitor scheme document ("monitorscheme.xml" and the
// decoder-server documents): an in-memory mirror with building and walking operations.
// Used by one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "config/RecordsSchemeFile.h"

namespace tavix {

class CMonitorSchemeFile {
 public:
  CMonitorSchemeFile() = default;
  CMonitorSchemeFile(const CMonitorSchemeFile&) = delete;
  CMonitorSchemeFile& operator=(const CMonitorSchemeFile&) = delete;

  // 0; -101 no path; -102 cannot read or parse (an unparsable file is set aside); -201 no
  // "MonitorScheme"; -202 a required attribute missing. The message is in LastError().
  int Load(const std::string& path);
  // 0; -101 no path; -102 cannot write.
  int Save(const std::string& path);
  int ReadDocument(const tinyxml2::XMLDocument& doc);
  void WriteDocument(tinyxml2::XMLDocument& doc) const;

  // Appends a task with id = id creator + 1 (the creator takes that value); nullptr for an
  // empty name. The name is kept to 63 characters.
  SchemeFileTask* AddTask(const std::string& name, int windowCount);
  // 0 with every missing slot 0..count - 1 created; -1 for a count above 256 or below 0.
  int CreateWindows(SchemeFileTask* task, int count);
  SchemeFileWindow* GetWindow(SchemeFileTask* task, int index);
  SchemeFileChannel* AddChannel(SchemeFileWindow* window, const std::string& id, int subStream, int timeSpan,
                                int presetPos);
  SchemeFileProject* AddProject(const std::string& name);
  SchemeFileTaskRef* AddTaskRef(SchemeFileProject* project, int taskId, int64_t beginTime, int64_t endTime,
                                int runTime);

  SchemeFileTask* FirstTask();
  SchemeFileTask* NextTask();
  SchemeFileProject* FirstProject();
  SchemeFileProject* NextProject();
  SchemeFileChannel* FirstChannel(SchemeFileWindow* window);
  SchemeFileChannel* NextChannel(SchemeFileWindow* window);
  SchemeFileTaskRef* FirstTaskRef(SchemeFileProject* project);
  SchemeFileTaskRef* NextTaskRef(SchemeFileProject* project);

  void ClearTasks();
  void ClearProjects();

  int IdCreator() const { return idCreator_; }
  void SetIdCreator(int value) { idCreator_ = value; }
  SchemeOsdText& Osd() { return osd_; }
  const std::string& LastError() const { return lastError_; }
  size_t TaskCount() const { return tasks_.size(); }
  size_t ProjectCount() const { return projects_.size(); }

 private:
  int Fail(int code, const std::string& message);
  int MissingAttribute(const char* name);

  std::vector<std::unique_ptr<SchemeFileProject>> projects_;
  std::vector<std::unique_ptr<SchemeFileTask>> tasks_;
  int idCreator_ = 0;
  std::string lastError_;
  SchemeOsdText osd_;
  size_t taskCursor_ = 0;
  size_t projectCursor_ = 0;
};

}  // namespace tavix
