#pragma once
// The current modal service and the entry points that every box and modal run goes
// through. The entry points clear the "pop-ups allowed" flag while the box runs and
// restore its previous value afterwards.
#include <cstdint>
#include <string>

#include "platform/MessageBox.h"
#include "ui/kit/IModalService.h"

namespace tavix::ui {

// Replaces the process's modal service (null: the Qt one). Returns the previous one as
// set (null when it was the Qt one). The caller keeps ownership.
IModalService* SetModalService(IModalService* service);
// The service in use; never null.
IModalService* CurrentModalService();

int ModalMessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type);
FileChoice ModalChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter,
                           const std::string& initialPath = {});
FolderChoice ModalChooseFolder(QWidget* owner, const std::string& title);
// -1 for a null dialog.
int RunModalDialog(QDialog* dialog);
// Tracks a popup menu (the pop-ups flag is left as it is); the chosen command id, 0 when
// the menu was dismissed or is empty.
uint32_t ModalTrackMenu(const MenuModel& menu, const QPoint& screenPos, QWidget* owner);

// Routes platform::ShowPlatformMessageBox into the seam. Returns the handler it replaced.
platform::MessageBoxHandler InstallModalSeam();

// The answer that does least harm for a box of the type: OK for an OK box, Cancel when
// the box has Cancel, No for yes/no, Abort for abort/retry/ignore.
int SafeMessageBoxAnswer(uint32_t type);

}  // namespace tavix::ui
