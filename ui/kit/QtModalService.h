#pragma once
// The modal service of the running program: Qt message boxes, file dialogs and
// QDialog::exec (whose loop keeps delivering posted messages). Called off the UI thread or
// without a widget application, it logs the request and answers as if cancelled.
#include <QFont>
#include <memory>

#include "ui/kit/IModalService.h"

class QMessageBox;

namespace tavix::ui {

class QtModalService : public IModalService {
 public:
  QtModalService();
  ~QtModalService() override;

  int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type) override;
  FileChoice ChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter,
                        const std::string& initialPath) override;
  FolderChoice ChooseFolder(QWidget* owner, const std::string& title) override;
  int RunModal(QDialog* dialog) override;
  uint32_t TrackMenu(const MenuModel& menu, const QPoint& screenPos, QWidget* owner) override;

  // Room beside a box's title for a window manager's icon and buttons.
  static constexpr int kTitleRoom = 160;
  // The box MessageBox runs: its icon, text and buttons, and wide enough that the window
  // manager's title bar shows the whole caption in the title font.
  static std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const std::string& text,
                                                     const std::string& caption, uint32_t type);
  static QFont TitleFont();
};

}  // namespace tavix::ui
