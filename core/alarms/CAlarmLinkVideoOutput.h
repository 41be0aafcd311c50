#pragma once
// The alarm-linked video output rules as the core uses them.
#include <string>

namespace tavix {

class CAlarmLinkVideoOutput {
 public:
  virtual ~CAlarmLinkVideoOutput();
  // Loads "AlarmLinkVideoOutput.xml" (every ".\" already replaced by the program folder).
  virtual int LoadFile(const std::string& path) = 0;
  // Sends the alarm-link windows' video to the configured output.
  virtual void Refresh() = 0;
};

// The program's rules until the alarm output windows are built: none.
class CAlarmLinkVideoOutputNone : public CAlarmLinkVideoOutput {
 public:
  int LoadFile(const std::string&) override { return 0; }
  void Refresh() override {}
};

}  // namespace tavix
