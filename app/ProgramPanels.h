#pragma once
// The program's composition root: the windows the main dialog owns (right bar with its
// panels, bottom bar with its pages and management dialogs, the alarm video, channel
// attribute, progress and password dialogs, the extended screens), each the program's own.
//
// Windows of subsystems that are not built yet are one kind of window, NotBuiltYetDlg,
// made only from the table below; each later piece of work removes its row.
#include <string>
#include <vector>

#include "app/ShellPanels.h"

class QWidget;

namespace tavix {

class CClientConfig;
class CClientCore;
class CMainDlg;
class NotBuiltYetDlg;

// The program's windows for the main dialog (children of it, none shown yet). A window that
// cannot be made leaves its member empty: the main dialog then ends the start.
ShellPanels MakeProgramPanels(CMainDlg& main, CClientCore& core, CClientConfig& config);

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
