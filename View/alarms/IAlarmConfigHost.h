#pragma once
// What the alarm configuration dialog asks of the program around it: the main window's
// notices and the name rule editor. Every member has a default body. UI thread.
#include <array>
#include <string>

namespace tavix {

class IAlarmConfigHost {
 public:
  virtual ~IAlarmConfigHost() = default;
  // A notice in the main window's notice queue.
  virtual void PopupNotice(const std::string& title, const std::string& text) {
    (void)title;
    (void)text;
  }
  // Runs the name rule editor modally on the rule with the eleven token-group enables;
  // true and the edited rule on OK, false (rule unchanged) otherwise.
  virtual bool EditNameRule(std::string& rule, const std::array<int, 11>& enables) {
    (void)rule;
    (void)enables;
    return false;
  }
};

}  // namespace tavix
