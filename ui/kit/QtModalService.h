#pragma once
// The modal service of the running program: Qt message boxes, file dialogs and
// QDialog::exec (whose loop keeps delivering posted messages). Called off the UI thread or
// without a widget application, it logs the request and answers as if cancelled.
#include "ui/kit/IModalService.h"

namespace tavix::ui {

class QtModalService : public IModalService {
 public:
  QtModalService();
  ~QtModalService() override;

  int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type) override;
  FileChoice ChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter) override;
  FolderChoice ChooseFolder(QWidget* owner, const std::string& title) override;
  int RunModal(QDialog* dialog) override;
  uint32_t TrackMenu(const MenuModel& menu, const QPoint& screenPos, QWidget* owner) override;
};

}  // namespace tavix::ui
