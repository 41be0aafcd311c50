#pragma once
// The saved monitor state ("LastMonitor.xml"): which channel each picture of each main
// window showed, and the window layout. Created for one save or one restore.
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "config/RecordsMonitorOutput.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CMonitorStateFile {
 public:
  CMonitorStateFile();
  CMonitorStateFile(const CMonitorStateFile&) = delete;
  CMonitorStateFile& operator=(const CMonitorStateFile&) = delete;

  void Clear();
  int AddWindow(const MonitorWndItem& item);
  // Every item of the window (and of the sub-window unless it is -1), in saved order.
  int GetWindows(int windowIndex, int subWindow, std::vector<MonitorWndItem>& out);
  // 0; -1 with no path given or stored; -102 the file cannot be written; -103 refused while
  // the last load could not read its file.
  int Save(const std::string& path);
  // 0 (also for a missing or empty file); -1 when the file is there but cannot be read, or
  // is not well-formed XML (it is then set aside). No pictures are held after a failure.
  int Load(const std::string& path);
  int ReadDocument(const tinyxml2::XMLDocument& doc);
  void WriteDocument(tinyxml2::XMLDocument& doc);

  int windowType = 0;
  int fullWindow = 0;
  int fullWindowIndex = 0;

 private:
  CSectionLock lock_;
  std::string path_;
  std::vector<MonitorWndItem> items_;  // guarded by lock_
  bool loadFailed_ = false;            // guarded by lock_; the last load could not read its file
};

}  // namespace tavix
