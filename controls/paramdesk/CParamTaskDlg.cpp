/*
 * Collects a page's device tasks and runs them in order as a single call on the device-call queue.
 * Run copies the task list into that call, then blocks in the strip's modal loop until Finish has
 * been reached. The queued call touches no widgets: it writes the callers' result words and
 * buffers directly and posts progress and the outcome back to the strip's thread. Result words and
 * buffers must therefore outlive Run. A strip serves one batch, because finished_ is not reset.
 */
#include "controls/paramdesk/CParamTaskDlg.h"

#include <QCloseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <exception>

#include "controls/configkit/DeviceCallWait.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/DeviceCallQueue.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

constexpr int kShowDelayMs = 300;

std::span<uint8_t> Bytes(const CParamTaskDlg::Task& task) {
  // A negative size would become a huge length in the cast to size_t, so it is clamped to an empty
  // span.
  return {static_cast<uint8_t*>(task.buffer), static_cast<size_t>(std::max(task.size, 0))};
}

ui::DialogTemplate StripTemplate() {
  ui::DialogTemplate t;
  t.cx = 200;
  t.cy = 12;
  t.controls = {
      {CParamTaskDlg::kPercentId, ui::CtrlKind::Static, "100%", 0, 0, 20, 10,
       ui::CtrlStyle::Hidden | ui::CtrlStyle::NoTranslate},
      {CParamTaskDlg::kBarId, ui::CtrlKind::Progress, "", 20, 0, 180, 10, ui::CtrlStyle::Hidden},
  };
  return t;
}

}  // namespace

CParamTaskDlg::CParamTaskDlg(QWidget* page, DeviceCallQueue& queue, ITaskTarget& target)
    : ui::CTemplateDialog(StripTemplate(), page), queue_(queue), target_(target) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  if (auto* bar = Item<QProgressBar>(kBarId)) {
    bar->setRange(0, 100);
    bar->setTextVisible(false);
  }
  if (page) {
    const QPoint corner = page->mapToGlobal(QPoint(10, page->height() - 20));
    // The strip lies over the page's lower edge. For a page 600 wide it is 565 wide, with the text
    // in the first 30 pixels and the bar in the remaining 535; the minimums keep it usable on a
    // very narrow page.
    setGeometry(corner.x(), corner.y(), std::max(60, page->width() - 35), 20);
    if (QWidget* text = GetDlgItem(kPercentId)) text->setGeometry(0, 0, 30, 18);
    if (QWidget* bar = GetDlgItem(kBarId)) bar->setGeometry(30, 0, std::max(30, page->width() - 65), 18);
  }
}

void CParamTaskDlg::AddTask(int kind, int32_t pageCommand, int32_t* result, void* buffer, int32_t channel,
                            intptr_t extra1, intptr_t extra2) {
  if (kind < kSave || kind > kSaveDirect || running_) return;
  if (IsSave(kind) && !result) {
    TAVIX_LOG_WARN("configuration save task of page command " + std::to_string(pageCommand) +
                   " refused: it has no result word");
    return;
  }
  // The size stays 0 here, so Bytes yields an empty span for this task. A raw save is unaffected,
  // since it passes the pointer and takes its size from extra1.
  tasks_.push_back(Task{kind, pageCommand, result, buffer, channel, extra1, extra2});
}

void CParamTaskDlg::AddTask(int kind, int32_t pageCommand, int32_t* result, std::span<uint8_t> buffer,
                            int32_t channel, intptr_t extra1, intptr_t extra2) {
  if (kind < kSave || kind > kSaveDirect || running_) return;
  if (IsSave(kind) && !result) {
    TAVIX_LOG_WARN("configuration save task of page command " + std::to_string(pageCommand) +
                   " refused: it has no result word");
    return;
  }
  tasks_.push_back(
      Task{kind, pageCommand, result, buffer.data(), channel, extra1, extra2, static_cast<int32_t>(buffer.size())});
}

void CParamTaskDlg::AddPartTask(int kind, int32_t pageCommand, int32_t* result, std::span<uint8_t> buffer,
                                int32_t channel, const char* part) {
  // Run looks at a task's part only for gets and refreshes, so other kinds are turned away here.
  if ((kind != kGet && kind != kRefresh) || running_) return;
  Task task{kind, pageCommand, result, buffer.data(), channel, 0, 0, static_cast<int32_t>(buffer.size())};
  task.part = part;
  tasks_.push_back(task);
}

void CParamTaskDlg::AddCacheTask(int32_t pageCommand, int32_t* result, int32_t channel, const char* part) {
  if (running_) return;
  // The null buffer together with a part is what makes Run choose CachePart over GetPart.
  Task task{kGet, pageCommand, result, nullptr, channel};
  task.part = part;
  tasks_.push_back(task);
}

void CParamTaskDlg::SetProgress(int value) {
  // A value equal to the last one is neither recorded nor drawn again, as when more than 90 tasks
  // make the step 0.
  if (!positions_.empty() && positions_.back() == value) return;
  positions_.push_back(value);
  SetItemText(kPercentId, (value < 10 ? "0" : "") + std::to_string(value) + "%");
  if (auto* bar = Item<QProgressBar>(kBarId)) bar->setValue(value);
}

void CParamTaskDlg::Finish(int outcome) {
  // The first outcome stands; a later call changes nothing. The flags are set before onFinished,
  // so the callback already finds the batch ended.
  if (finished_) return;
  finished_ = true;
  running_ = false;
  outcome_ = outcome;
  if (onFinished) onFinished();
  done(outcome);
}

int CParamTaskDlg::Run() {
  if (running_ || finished_) return outcome_;
  running_ = true;
  SetProgress(10);
  QPointer<CParamTaskDlg> self(this);
  auto post = [self](std::function<void(CParamTaskDlg&)> step) {
    if (!self) return;
    // Queued delivery moves the step to the strip's thread. The pointer is tested again there
    // because the strip may be gone by the time the step arrives.
    QMetaObject::invokeMethod(
        self.data(), [self, step = std::move(step)] { if (self) step(*self); }, Qt::QueuedConnection);
  };
  ITaskTarget& target = target_;
  const std::vector<Task> tasks = tasks_;
  const bool queued = queue_.Post([tasks, &target, post] {
    try {
      // Integer division can leave a gap before the end: 4 tasks give a step of 22 and the
      // positions 10, 32, 54, 76, 98, and the closing step then sets 100.
      const int step = tasks.empty() ? 0 : 90 / static_cast<int>(tasks.size());
      int value = 10;
      bool saved = false;
      bool refused = false;
      for (const Task& task : tasks) {
        int32_t result = 0;
        switch (task.kind) {
          case kSave:
            // Set before the outcome is known, so a refused save also reduces later refreshes to a
            // signal. Raw and direct saves leave the flag alone.
            saved = true;
            result = target.Save(task.pageCommand, Bytes(task), task.channel,
                                 reinterpret_cast<const uint32_t*>(task.extra1));
            break;
          case kGet:
            if (!task.part)
              result = target.Get(task.pageCommand, Bytes(task), task.channel, task.extra1, task.extra2);
            else if (task.buffer)
              result = target.GetPart(task.pageCommand, Bytes(task), task.channel, task.part, false);
            else
              result = target.CachePart(task.pageCommand, task.channel, task.part);
            break;
          case kSaveRaw:
            result = target.SaveRaw(task.pageCommand, task.buffer, static_cast<int32_t>(task.extra1), task.channel);
            break;
          case kGetDirect:
            result = target.GetDirect(task.pageCommand, task.channel, Bytes(task), task.extra1, task.extra2);
            break;
          case kSaveDirect:
            result = target.SaveDirect(task.pageCommand, task.channel, Bytes(task), task.extra1, task.extra2);
            break;
          case kRefresh:
            if (saved) {
              target.RefreshSignal();
              // The signal has no answer to report, so its result word reads 0; as a refresh is no
              // save, this does not count as a refusal.
              result = 0;
            } else if (task.part) {
              result = target.GetPart(task.pageCommand, Bytes(task), task.channel, task.part, true);
            } else {
              result = target.Refresh(task.pageCommand, Bytes(task), task.channel, task.extra1, task.extra2);
            }
            break;
        }
        if (task.result) *task.result = result != 0 ? 1 : 0;
        // A refused save does not stop the batch: the page's other saves are still tried.
        if (IsSave(task.kind) && result == 0) refused = true;
        value += step;
        post([value](CParamTaskDlg& dlg) { dlg.SetProgress(value); });
      }
      // Posted after the progress steps, so it is delivered after them, and it ends the modal
      // wait.
      post([refused](CParamTaskDlg& dlg) {
        dlg.SetProgress(100);
        dlg.Finish(refused ? platform::IDCANCEL : platform::IDOK);
      });
    } catch (const std::exception& e) {
      TAVIX_LOG_WARN(std::string("configuration task failed: ") + e.what());
      // An exception leaves the loop: the remaining tasks do not run and their result words keep
      // the caller's initial values.
      post([](CParamTaskDlg& dlg) { dlg.Finish(platform::IDCANCEL); });
    }
  });
  if (!queued) {
    // No queued step will ever arrive, so the strip is ended here, before the modal wait is
    // entered.
    Finish(platform::IDCANCEL);
    return outcome_;
  }
  QTimer::singleShot(kShowDelayMs, this, [self] {
    // A batch that ended within the delay leaves text and bar hidden, which avoids a flicker on
    // quick calls.
    if (!self || !self->running_) return;
    self->ShowItem(kPercentId, true);
    self->ShowItem(kBarId, true);
  });
  // The page waits in the strip's modal run; the batch's last step ends it.
  configkit::WaitInDialog(*this, queue_, [this] { return finished_; });
  tasks_.clear();
  return outcome_;
}

void CParamTaskDlg::reject() {
  if (running_) return;  // Escape waits for the batch
  ui::CTemplateDialog::reject();
}

void CParamTaskDlg::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  ui::CTemplateDialog::closeEvent(event);
}

}  // namespace tavix::paramdesk
