/*
 * Sends boxes, file and folder choices, dialog runs and menus to one replaceable service. The
 * service pointer lives in a process-wide slot, and an empty slot falls back to a static Qt
 * service, so the functions work before anything is installed. Boxes and dialogs run inside a
 * scope guard that turns the pop-ups flag off, while menus skip the guard. The platform layer
 * reaches the same path once InstallModalSeam has set its handler.
 */
#include "ui/kit/ModalService.h"

#include <QDialog>
#include <QWidget>

#include "platform/ProcessSlots.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/QtModalService.h"

namespace tavix::ui {
namespace {

// Clears the pop-ups flag for the life of a box.
class PopupsBlocked {
 public:
  // Saves the flag instead of assuming it was on, so nested boxes work: the inner guard saves
  // false and restores false, and only the outermost one brings true back.
  PopupsBlocked() : previous_(platform::PopupsAllowed()) { platform::SetPopupsAllowed(false); }
  ~PopupsBlocked() { platform::SetPopupsAllowed(previous_); }
  PopupsBlocked(const PopupsBlocked&) = delete;
  PopupsBlocked& operator=(const PopupsBlocked&) = delete;

 private:
  bool previous_;
};

QtModalService& DefaultService() {
  static QtModalService service;  // stateless
  return service;
}

}  // namespace

IModalService* SetModalService(IModalService* service) {
  auto* previous = static_cast<IModalService*>(platform::GetProcessSlot(platform::ProcessSlot::ModalService));
  // The slot holds a bare pointer, so the service must outlive its stay there. Passing the
  // returned pointer back in, null included, restores the earlier state.
  platform::SetProcessSlot(platform::ProcessSlot::ModalService, service);
  return previous;
}

IModalService* CurrentModalService() {
  auto* service = static_cast<IModalService*>(platform::GetProcessSlot(platform::ProcessSlot::ModalService));
  return service ? service : &DefaultService();
}

int ModalMessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type) {
  PopupsBlocked blocked;
  return CurrentModalService()->MessageBox(owner, text, caption, type);
}

FileChoice ModalChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter,
                           const std::string& initialPath) {
  PopupsBlocked blocked;
  return CurrentModalService()->ChooseFile(parent, open, flags, filter, initialPath);
}

FolderChoice ModalChooseFolder(QWidget* owner, const std::string& title) {
  PopupsBlocked blocked;
  return CurrentModalService()->ChooseFolder(owner, title);
}

int RunModalDialog(QDialog* dialog) {
  if (!dialog) return -1;
  PopupsBlocked blocked;
  return CurrentModalService()->RunModal(dialog);
}

uint32_t ModalTrackMenu(const MenuModel& menu, const QPoint& screenPos, QWidget* owner) {
  // An empty menu is answered here, so the service is not called for it.
  if (menu.GetMenuItemCount() == 0) return 0;
  return CurrentModalService()->TrackMenu(menu, screenPos, owner);
}

platform::MessageBoxHandler InstallModalSeam() {
  return platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
    QWidget* owner = nullptr;
    // The widget test makes the static cast valid; an owner of another kind gives a box without a
    // parent.
    if (request.owner && request.owner->isWidgetType()) owner = static_cast<QWidget*>(request.owner);
    return ModalMessageBox(owner, request.text, request.caption, request.type);
  });
}

int SafeMessageBoxAnswer(uint32_t type) {
  switch (type & platform::MB_TYPEMASK) {
    case platform::MB_OK:
      // An OK box has no other button, so OK is the only answer it can give.
      return platform::IDOK;
    case platform::MB_YESNO:
      return platform::IDNO;
    case platform::MB_ABORTRETRYIGNORE:
      return platform::IDABORT;
    default:  // OK/Cancel, Yes/No/Cancel, Retry/Cancel
      return platform::IDCANCEL;
  }
}

}  // namespace tavix::ui
