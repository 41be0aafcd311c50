#pragma once
// The decode-card output configuration ("VDCConfig.xml"): per output its display channel,
// areas and the decode channel of each area, margins, brightness and switches. Each decode
// channel feeds at most one area of all outputs.
#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "config/RecordsMonitorOutput.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CVdcOutputConfig {
 public:
  CVdcOutputConfig();
  CVdcOutputConfig(const CVdcOutputConfig&) = delete;
  CVdcOutputConfig& operator=(const CVdcOutputConfig&) = delete;

  // A given path becomes the stored one. 0 (also for a missing or empty file); -1 with no
  // path, when the file is there but cannot be read, or when it is not well-formed XML (it
  // is then set aside). No entries are held after a failure to read.
  int Load(const std::string& path);
  // To the path, or the stored one when empty. 0; -2 no path; -102 cannot write; -103
  // refused while the last load could not read its file.
  int Save(const std::string& path);
  int ReadDocument(const tinyxml2::XMLDocument& doc);
  void WriteDocument(tinyxml2::XMLDocument& doc);

  // The entry of the window index, or every entry for -1; 0, or -1 when nothing was added.
  int GetOutputs(int windowIndex, std::vector<VdcOutputEntry>& out);
  // Replaces the entry of the same window index; -1 when there is none.
  int SetOutput(const VdcOutputEntry& entry);
  // Stores the entry under its window index, adding or replacing; -1 for a negative index.
  int AddOutput(const VdcOutputEntry& entry);
  // -1 when the store holds the window index, 0 when it does not.
  int HasOutput(int windowIndex);
  void Clear();

  int OutputCount() const { return outputCount_; }
  void SetOutputCount(int count) { outputCount_ = count; }

 private:
  CSectionLock lock_;
  int outputCount_ = 0;
  std::map<int, VdcOutputEntry> entries_;  // guarded by lock_
  std::string path_;
  bool loadFailed_ = false;  // guarded by lock_; the last load could not read its file
};

}  // namespace tavix
