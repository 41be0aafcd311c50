#pragma once
// The modal service of tests: answers every box, chooser and modal run from queues filled
// by the test, records each call, and never blocks. With an empty queue it answers as if
// the user cancelled (SafeMessageBoxAnswer for boxes; cancelled choosers;
// QDialog::Rejected) and records that the default was used.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "ui/kit/IModalService.h"

namespace tavix::ui {

enum class ModalKind { MessageBox, File, Folder, Dialog, Menu };

class MenuModel;

struct ModalCall {
  ModalKind kind = ModalKind::MessageBox;
  QPointer<QWidget> owner;     // owner or parent; a dialog's parent widget
  std::string caption;         // box caption, folder title, dialog title
  std::string text;            // box text, file filter
  uint32_t type = 0;           // box type, file dialog flags
  bool open = false;           // file chooser: open (true) or save
  bool defaulted = false;      // answered with the default: nothing was queued
  bool popupsAllowed = true;   // the pop-ups flag while the call ran
  int result = 0;              // box button, dialog result, FolderResult as int
  std::string path;            // file or folder chosen
  std::string initialPath;     // file chooser: the name it opened with
  std::shared_ptr<MenuModel> menu;  // a copy of the tracked menu
};

class ScriptedModalService : public IModalService {
 public:
  using BoxAnswer = std::function<int(const ModalCall& call)>;
  using DialogDriver = std::function<int(QDialog* dialog)>;
  using MenuAnswer = std::function<uint32_t(const MenuModel& menu)>;

  ScriptedModalService();
  ~ScriptedModalService() override;

  void QueueMessageBoxAnswer(int answer);
  void QueueMessageBoxAnswer(BoxAnswer answer);
  // An empty path answers "cancelled".
  void QueueFile(const std::string& path);
  // Several files chosen at once (an empty list answers "cancelled").
  void QueueFiles(const std::vector<std::string>& paths);
  void QueueFolder(const std::string& path);
  void QueueFolderCancel();
  void QueueFolderNoPath();
  void QueueDialogResult(int result);
  // The driver gets the shown dialog, may work its controls, and returns the result; the
  // dialog is then closed with it unless the driver closed it.
  void QueueDialogDriver(DialogDriver driver);
  // The command a tracked menu returns (0: dismissed), or a function that picks it.
  void QueueMenuAnswer(uint32_t command);
  void QueueMenuAnswer(MenuAnswer answer);

  std::vector<ModalCall> Calls() const;
  std::vector<ModalCall> CallsOf(ModalKind kind) const;
  size_t CallCount() const;
  void ClearCalls();
  // Answers still queued, of all kinds.
  size_t Pending() const;

  int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type) override;
  FileChoice ChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter,
                        const std::string& initialPath) override;
  FolderChoice ChooseFolder(QWidget* owner, const std::string& title) override;
  int RunModal(QDialog* dialog) override;
  uint32_t TrackMenu(const MenuModel& menu, const QPoint& screenPos, QWidget* owner) override;

 private:
  void Record(const ModalCall& call);

  mutable std::mutex mutex_;  // guards the queues and the record
  std::deque<std::variant<int, BoxAnswer>> boxAnswers_;
  std::deque<std::vector<std::string>> files_;  // an empty entry answers "cancelled"
  std::deque<FolderChoice> folders_;
  std::deque<std::variant<int, DialogDriver>> dialogs_;
  std::deque<std::variant<uint32_t, MenuAnswer>> menus_;
  std::vector<ModalCall> calls_;
};

}  // namespace tavix::ui
