#pragma once
// The operator's monitor tasks and projects, keyed by name, kept in step with
// "monitorscheme.xml". Every operation takes the store's lock; look-ups return copies.
#include <map>
#include <string>
#include <vector>

#include "config/RecordsScheme.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CMonitorSchemeStore {
 public:
  // Result of an entry refused because its name is empty or longer than the file keeps
  // (63 characters), or because a window index is outside 0..255.
  static constexpr int kRefused = -3;

  CMonitorSchemeStore();
  CMonitorSchemeStore(const CMonitorSchemeStore&) = delete;
  CMonitorSchemeStore& operator=(const CMonitorSchemeStore&) = delete;

  // Remembers the path (".\" resolved) and parses it. Parse replaces both maps with the
  // file's content: 0, also for a missing or empty file (empty maps) and for a file with an
  // error in it (what was read before the error); -1 when the file is there but cannot be
  // read, or is not well-formed XML (it is then set aside): both maps are kept as they were.
  int Load(const std::string& path);
  int Reload();
  int Parse(const std::string& path);
  // Replaces both maps with a scheme file's content when the whole file reads: 0; -1 (both
  // maps kept) when it is missing, cannot be read, is not well-formed or has an error in
  // it. The file is left as it is and the remembered path stays.
  int Import(const std::string& path);
  // Writes both maps, keeping the "OsdTxt" of the existing file. 0; -101 no path; -102 the
  // file cannot be written; -103 refused when the existing file cannot be read, or while
  // the last load could not read its file.
  int Save(const std::string& path);
  int SaveDefault();

  int NextTaskId();
  // 0; kRefused for a name the file cannot keep. The stored record takes the name given.
  // AddTask gives the task the next id and the name (in the caller's record too).
  int AddTask(const std::string& name, MonitorTask& task);
  int SetTask(const std::string& name, const MonitorTask& task);
  int RemoveTask(const std::string& name);
  int GetTasks(const std::string& name, std::vector<MonitorTask>& out);
  int GetTaskById(int id, std::vector<MonitorTask>& out);
  int TaskExists(const std::string& name);
  int SetProject(const std::string& name, const MonitorProject& project);
  int SetProject(const char* name, const MonitorProject& project);
  int RemoveProject(const std::string& name);
  int GetProjects(const std::string& name, std::vector<MonitorProject>& out);
  int ProjectExists(const std::string& name);
  // 0 with the channel added in memory; -1 no such task; -2 the channel already stands in
  // the task; kRefused for a window index outside 0..255. A window beyond the task's count
  // grows the count to the next layout size (or to the index + 1 above the largest layout).
  // The file gets this change alone (read again, the channel added, saved), so other
  // unsaved changes stay in memory only; a task the file does not hold yet is added in
  // memory only. After the memory change, a failed read or write of the file gives its
  // code (kXmlLoadFailed, or Save's).
  int AddTaskChannel(const std::string& taskName, int window, const MonitorTaskChannel& channel);
  // Removes every channel of the device from every task, then saves. 0, or the save's
  // failure code.
  int RemoveDevice(int deviceId);

  const std::string& Path() const { return path_; }

  // The window count a window index needs: the smallest layout size that holds it.
  static int LayoutSizeFor(int window);
  // The device and channel of a stored channel id ("1001" "0" "003" gives 1001, 3).
  static void DecodeChannelId(const std::string& id, int& device, int& channel);

 private:
  // Reads a scheme file into the maps when the whole file reads: 0; 1 missing or empty;
  // -1 otherwise. Nothing is set aside.
  static int ReadWhole(const std::string& path, std::map<std::string, MonitorTask>& tasks,
                       std::map<std::string, MonitorProject>& projects);

  CSectionLock lock_;
  std::map<std::string, MonitorTask> tasks_;        // guarded by lock_
  std::map<std::string, MonitorProject> projects_;  // guarded by lock_
  std::string path_;                                // guarded by lock_
  bool loadFailed_ = false;                         // guarded by lock_; the last load could not read its file
};

}  // namespace tavix
