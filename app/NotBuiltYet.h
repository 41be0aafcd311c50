#pragma once
// Windows of subsystems that are not built yet are one kind of window, NotBuiltYetDlg,
// made only from the table of app/NotBuiltYet.cpp; each later piece of work removes its row.
#include <string>
#include <vector>

class QWidget;

namespace tavix {

class NotBuiltYetDlg;

// What the program shows where a window or control is not built yet.
struct NotBuiltYetRow {
  enum Kind { kWindow, kPlaceholder };
  Kind kind;
  // A window: its class (the object name of its NotBuiltYetDlg); a placeholder: its text.
  const char* name;
  int templateId;      // a window's dialog template (0 for a placeholder)
  const char* title;   // a window's English title
  const char* reached; // where the operator meets it
};
const std::vector<NotBuiltYetRow>& NotBuiltYetTable();

// The not-built-yet dialog of a window of the table (hidden); null, with a log line, for a
// class the table does not list.
NotBuiltYetDlg* MakeNotBuiltYetDlg(const std::string& className, QWidget* parent);

}  // namespace tavix
