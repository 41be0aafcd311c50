/*
 * Answers message boxes, file and folder choosers, dialogs and menus from queues that a test fills
 * beforehand, so no user is needed. Each kind has its own queue, used oldest first; when it is
 * empty, the call gets a default answer and is marked as defaulted. The call is recorded once its
 * answer is known, for the test to read later. One mutex guards the queues and the record, and it
 * is released before a scripted callback runs.
 */
#include "tests/support/ScriptedModalService.h"

#include <QDialog>
#include <optional>

#include "platform/MessageBox.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix::ui {
namespace {

// The caller must hold mutex_. An empty result means nothing was queued, which keeps it apart from
// a queued 0.
template <class T>
std::optional<T> PopFront(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}

}  // namespace

ScriptedModalService::ScriptedModalService() = default;

ScriptedModalService::~ScriptedModalService() = default;

void ScriptedModalService::QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  boxAnswers_.emplace_back(answer);
}

void ScriptedModalService::QueueMessageBoxAnswer(BoxAnswer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  boxAnswers_.emplace_back(std::move(answer));
}

void ScriptedModalService::QueueFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty path becomes an empty list, which ChooseFile treats as a cancelled choice that was
  // scripted, not defaulted.
  files_.push_back(path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path});
}

void ScriptedModalService::QueueFiles(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.push_back(paths);
}

void ScriptedModalService::QueueFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  folders_.push_back(FolderChoice{FolderResult::Chosen, path});
}

void ScriptedModalService::QueueFolderCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  folders_.push_back(FolderChoice{FolderResult::Cancelled, {}});
}

void ScriptedModalService::QueueFolderNoPath() {
  std::lock_guard<std::mutex> lock(mutex_);
  folders_.push_back(FolderChoice{FolderResult::NoFileSystemPath, {}});
}

void ScriptedModalService::QueueDialogResult(int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  dialogs_.emplace_back(result);
}

void ScriptedModalService::QueueDialogDriver(DialogDriver driver) {
  std::lock_guard<std::mutex> lock(mutex_);
  dialogs_.emplace_back(std::move(driver));
}

void ScriptedModalService::QueueMenuAnswer(uint32_t command) {
  std::lock_guard<std::mutex> lock(mutex_);
  menus_.emplace_back(command);
}

void ScriptedModalService::QueueMenuAnswer(MenuAnswer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  menus_.emplace_back(std::move(answer));
}

std::vector<ModalCall> ScriptedModalService::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so a test can walk through it while further calls are recorded.
  return calls_;
}

std::vector<ModalCall> ScriptedModalService::CallsOf(ModalKind kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ModalCall> result;
  for (const ModalCall& call : calls_) {
    if (call.kind == kind) result.push_back(call);
  }
  return result;
}

size_t ScriptedModalService::CallCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.size();
}

void ScriptedModalService::ClearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

size_t ScriptedModalService::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts the unused answers of all five queues: two boxes and one file left give 3. Zero at the
  // end of a test shows that every scripted answer was used.
  return boxAnswers_.size() + files_.size() + folders_.size() + dialogs_.size() + menus_.size();
}

void ScriptedModalService::Record(const ModalCall& call) {
  // Takes the lock itself, so it must not be called with mutex_ held: a std::mutex cannot be
  // locked twice by one thread.
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(call);
}

int ScriptedModalService::MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                                     uint32_t type) {
  ModalCall call;
  call.kind = ModalKind::MessageBox;
  call.owner = owner;
  call.caption = caption;
  call.text = text;
  call.type = type;
  // Read before the answer is worked out, so it shows the state at the time of asking even if a
  // callback changes it.
  call.popupsAllowed = platform::PopupsAllowed();
  std::optional<std::variant<int, BoxAnswer>> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answer = PopFront(boxAnswers_);
  }
  if (!answer) {
    call.defaulted = true;
    // The default depends on the box's type, so it is not the same for every box.
    call.result = SafeMessageBoxAnswer(type);
  } else if (const int* value = std::get_if<int>(&*answer)) {
    call.result = *value;
  } else {
    // Runs outside the lock: the answer may show boxes of its own.
    call.result = std::get<BoxAnswer>(*answer)(call);
  }
  // Recording comes after the answer. If the callback of box A shows box B, Calls() therefore
  // lists B before A.
  Record(call);
  return call.result;
}

FileChoice ScriptedModalService::ChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter,
                                            const std::string& initialPath) {
  ModalCall call;
  call.kind = ModalKind::File;
  call.owner = parent;
  call.text = filter;
  call.type = flags;
  call.open = open;
  call.initialPath = initialPath;
  call.popupsAllowed = platform::PopupsAllowed();
  std::optional<std::vector<std::string>> paths;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paths = PopFront(files_);
  }
  call.defaulted = !paths.has_value();
  FileChoice choice;
  // Queued paths "a" and "b" give an accepted choice with path "a", both in paths, and result 1.
  // An empty list or an empty first path counts as cancelled, with result 0.
  if (paths && !paths->empty() && !paths->front().empty()) {
    choice.accepted = true;
    choice.path = paths->front();
    choice.paths = *paths;
  }
  call.path = choice.path;
  call.result = choice.accepted ? 1 : 0;
  Record(call);
  return choice;
}

FolderChoice ScriptedModalService::ChooseFolder(QWidget* owner, const std::string& title) {
  ModalCall call;
  call.kind = ModalKind::Folder;
  call.owner = owner;
  call.caption = title;
  call.popupsAllowed = platform::PopupsAllowed();
  std::optional<FolderChoice> choice;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    choice = PopFront(folders_);
  }
  call.defaulted = !choice.has_value();
  if (!choice) choice = FolderChoice{};
  call.result = static_cast<int>(choice->result);
  call.path = choice->path;
  Record(call);
  return *choice;
}

int ScriptedModalService::RunModal(QDialog* dialog) {
  // A null dialog uses up no queued answer and leaves no record.
  if (!dialog) return -1;
  ModalCall call;
  call.kind = ModalKind::Dialog;
  // Owner and caption are read before the driver runs, because the dialog may be gone afterwards.
  call.owner = dialog->parentWidget();
  call.caption = dialog->windowTitle().toStdString();
  call.popupsAllowed = platform::PopupsAllowed();
  std::optional<std::variant<int, DialogDriver>> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answer = PopFront(dialogs_);
  }
  // Turns null if the driver deletes the dialog, which makes the check after the run possible.
  QPointer<QDialog> guard(dialog);
  // Shown as a modal run would show it, so that its show-time work runs.
  dialog->show();
  if (!answer) {
    call.defaulted = true;
    call.result = QDialog::Rejected;
  } else if (const int* value = std::get_if<int>(&*answer)) {
    call.result = *value;
  } else {
    call.result = std::get<DialogDriver>(*answer)(dialog);
  }
  // Closes the dialog with the scripted result unless the driver already closed or deleted it. In
  // that case the driver's return value is still what gets recorded and returned.
  if (guard && guard->isVisible()) guard->done(call.result);
  Record(call);
  return call.result;
}

uint32_t ScriptedModalService::TrackMenu(const MenuModel& menu, const QPoint&, QWidget* owner) {
  ModalCall call;
  call.kind = ModalKind::Menu;
  call.owner = owner;
  call.popupsAllowed = platform::PopupsAllowed();
  // The record keeps its own copy of the menu, which stays readable after the caller's menu is
  // gone.
  call.menu = std::make_shared<MenuModel>(menu);
  std::optional<std::variant<uint32_t, MenuAnswer>> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answer = PopFront(menus_);
  }
  // Stays 0 when no answer is queued, so the caller gets no command.
  uint32_t chosen = 0;
  if (!answer) {
    call.defaulted = true;
  } else if (const uint32_t* value = std::get_if<uint32_t>(&*answer)) {
    chosen = *value;
  } else {
    chosen = std::get<MenuAnswer>(*answer)(menu);
  }
  // The record stores an int: a command above 2147483647 shows there as negative, while the caller
  // gets it unchanged.
  call.result = static_cast<int>(chosen);
  Record(call);
  return chosen;
}

}  // namespace tavix::ui
