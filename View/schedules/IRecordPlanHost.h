#pragma once
// What the record plan dialog asks of the main window: its notice queue.
#include <string>

namespace tavix {

class IRecordPlanHost {
 public:
  virtual ~IRecordPlanHost() = default;
  // A notice in the main window's notice queue (held back while a box is open).
  virtual void PopupNotice(const std::string& title, const std::string& text) = 0;
};

}  // namespace tavix
