#pragma once
// The program's composition root: the windows the main dialog owns (right bar with its
// panels, bottom bar with its pages and management dialogs, the alarm video, channel
// attribute, progress and password dialogs, the extended screens), each the program's own.
#include "app/ShellPanels.h"

namespace tavix {

class CClientConfig;
class CClientCore;
class CMainDlg;

// The program's windows for the main dialog (children of it, none shown yet). A window that
// cannot be made leaves its member empty: the main dialog then ends the start.
ShellPanels MakeProgramPanels(CMainDlg& main, CClientCore& core, CClientConfig& config);
// The same as the main dialog's panels maker (MainDlgParts::panels); no main dialog gets no
// windows (logged).
ShellPanels ProgramPanelsFor(CMainDlg* main, CClientCore& core, CClientConfig& config);

}  // namespace tavix
