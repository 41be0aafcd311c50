/*
 * Carries out modal requests with Qt's own dialogs and translates between the classic flag and
 * result numbers and Qt's enums. Each request first passes CanShowWidgets; when that refuses, the
 * method returns a cancel-like answer without creating a widget. A message box is built by
 * MakeMessageBox, run, and its clicked button mapped back to a classic id. File and folder dialogs
 * live on the stack, and their result is filled in only after the user accepted.
 */
#include "ui/kit/QtModalService.h"

#include "ui/kit/MenuModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QThread>
#include <QUrl>

#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/kit/FileDialogFilter.h"
#include "ui/kit/ModalService.h"

namespace tavix::ui {
namespace {

using namespace tavix::platform;

// Widgets exist only in a widget application, on its thread.
bool CanShowWidgets(const char* what) {
  // The cast gives null when there is no application object and also when it is a console or plain
  // GUI one, since widgets need a QApplication. The thread is compared only after that, because
  // app would be null otherwise.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app && QThread::currentThread() == app->thread()) return true;
  TAVIX_LOG_ERROR(std::string(what) + " refused: not on the UI thread of a widget application");
  return false;
}

QMessageBox::Icon IconOf(uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The buttons in the classic order (the default-button flags count in it).
std::vector<QMessageBox::StandardButton> ButtonsOf(uint32_t type) {
  // MakeMessageBox indexes this list with the default-button number, so reordering a set would
  // move the default to another button. Unlisted types get a lone OK, which keeps the list from
  // ever being empty.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
      return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

int ResultOf(QMessageBox::StandardButton button, uint32_t type) {
  switch (button) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Abort:
      return IDABORT;
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Ignore:
      return IDIGNORE;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      // Reached for a button that is none of the seven above; the answer then depends on the box
      // type, for example IDNO for a yes/no box.
      return SafeMessageBoxAnswer(type);
  }
}

}  // namespace

QtModalService::QtModalService() = default;

QtModalService::~QtModalService() = default;

int QtModalService::MessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type) {
  if (!CanShowWidgets("message box")) {
    // The text goes to the log because nobody will see the box.
    TAVIX_LOG_INFO(caption + ": " + text);
    return SafeMessageBoxAnswer(type);
  }
  const std::unique_ptr<QMessageBox> made = MakeMessageBox(owner, text, caption, type);
  QMessageBox& box = *made;
  if (box.exec() < 0) return SafeMessageBoxAnswer(type);
  QAbstractButton* clicked = box.clickedButton();
  // Without a clicked button there is nothing to map, so the answer comes from the box type.
  if (!clicked) return SafeMessageBoxAnswer(type);
  return ResultOf(box.standardButton(clicked), type);
}

QFont QtModalService::TitleFont() {
  QFont font = QApplication::font();
  font.setBold(true);
  return font;
}

std::unique_ptr<QMessageBox> QtModalService::MakeMessageBox(QWidget* owner, const std::string& text,
                                                            const std::string& caption, uint32_t type) {
  auto box = std::make_unique<QMessageBox>(IconOf(type), QString::fromStdString(caption),
                                           QString::fromStdString(text), QMessageBox::NoButton, owner);
  const std::vector<QMessageBox::StandardButton> buttons = ButtonsOf(type);
  for (QMessageBox::StandardButton button : buttons) box->addButton(button);
  // Bits 8 and 9 hold the index: 0x100 gives 1, the second button, and 0x200 gives 2, the third.
  // An index past the end falls back to the first button, so 0x200 on a yes/no box selects Yes.
  const size_t defaultIndex = (type >> 8) & 0x3;  // MB_DEFBUTTON1..3
  box->setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);
  // The box sizes itself to its layout when shown: a strut across the layout holds the
  // title's room.
  const int room = QFontMetrics(TitleFont()).horizontalAdvance(QString::fromStdString(caption)) + kTitleRoom;
  // The strut relies on the box using a grid layout; with another layout the box keeps its natural
  // width.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    const QMargins margins = grid->contentsMargins();
    // The layout adds its margins around the strut, so they are taken off first: a caption 300
    // pixels wide needs 300 + 160 = 460, and with margins of 10 on both sides the strut is 440. It
    // goes into a new row below the existing ones, spans all columns and has no height of its own,
    // and the layout takes ownership of it.
    grid->addItem(new QSpacerItem(room - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

FileChoice QtModalService::ChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter,
                                      const std::string& initialPath) {
  FileChoice choice;
  if (!CanShowWidgets("file dialog")) return choice;
  QFileDialog dialog(parent);
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Multiple selection applies to opening only. A save dialog ends up with AnyFile whatever the
  // flags say, since the name it returns may not exist yet.
  if (open && (flags & OFN_ALLOWMULTISELECT)) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode(open && (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  // Qt asks before overwriting by default, so the question has to be switched off when the caller
  // did not request it.
  if (!open && !(flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QString qtFilter = QString::fromStdString(ConvertFileFilter(filter));
  if (!qtFilter.isEmpty()) dialog.setNameFilters(qtFilter.split(QStringLiteral(";;")));
  if (!initialPath.empty()) {
    const QFileInfo initial(QString::fromStdString(initialPath));
    // A bare name must not set the directory, because absolutePath would resolve it against the
    // working directory. For "/data/a.txt" the dialog opens in /data with a.txt selected; for
    // "a.txt" only the name is selected.
    if (initialPath.find('/') != std::string::npos) dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return choice;
  const QStringList files = dialog.selectedFiles();
  // Accepted is set only once there is a real name, so callers can rely on path being filled when
  // it is true.
  if (files.isEmpty() || files.first().isEmpty()) return choice;
  choice.accepted = true;
  // The first file is stored in path and again as the first entry of paths, so single and multiple
  // choices can be read the same way.
  choice.path = files.first().toStdString();
  for (const QString& file : files) choice.paths.push_back(file.toStdString());
  return choice;
}

FolderChoice QtModalService::ChooseFolder(QWidget* owner, const std::string& title) {
  FolderChoice choice;
  if (!CanShowWidgets("folder dialog")) return choice;
  QFileDialog dialog(owner, QString::fromStdString(title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted) return choice;
  const QList<QUrl> urls = dialog.selectedUrls();
  // From here on the user has accepted, so the result differs from a cancel. It stays at
  // NoFileSystemPath for a place that is not a local folder, such as a network URL, and becomes
  // Chosen only when a local path is known.
  choice.result = FolderResult::NoFileSystemPath;
  if (urls.isEmpty() || !urls.first().isLocalFile()) return choice;
  const QString path = urls.first().toLocalFile();
  if (path.isEmpty()) return choice;
  choice.result = FolderResult::Chosen;
  choice.path = path.toStdString();
  return choice;
}

uint32_t QtModalService::TrackMenu(const MenuModel& menu, const QPoint& screenPos, QWidget* owner) {
  // 0 is also what a dismissed menu returns, so callers need no separate case for a refusal.
  if (!CanShowWidgets("menu")) return 0;
  return menu.TrackPopup(screenPos, owner);
}

int QtModalService::RunModal(QDialog* dialog) {
  // Tested before the thread check, so a null dialog gives -1 on any thread, distinct from the
  // Rejected of a refused run.
  if (!dialog) return -1;
  if (!CanShowWidgets("modal dialog")) return QDialog::Rejected;
  return dialog->exec();
}

}  // namespace tavix::ui
