#pragma once
// The progress strip a page runs its device reads and saves in (template 202: progress
// bar 837, percent text 854). The tasks run in order as one call on the control's
// device-call queue while the page waits in the strip's modal run; progress comes back as
// queued calls: 10 at the start, equal steps of 90 / tasks, 100 at the end. Every save
// task (kinds 1, 3 and 6) has a result word (one without is refused); every task of a
// batch runs, and the strip ends with IDCANCEL when any save was refused, else IDOK.
// After a save, each later refresh only signals the host (command 0). Escape and closing
// wait for the batch to end; the bar shows only when the batch takes over 300 ms.
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

#include "controls/paramdesk/ITaskTarget.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix {
class DeviceCallQueue;
}

namespace tavix::paramdesk {

class CParamTaskDlg final : public ui::CTemplateDialog {
 public:
  // Direct gets and saves name a config command and pass the cache by.
  enum Kind : int { kSave = 1, kGet = 2, kSaveRaw = 3, kRefresh = 4, kGetDirect = 5, kSaveDirect = 6 };
  static constexpr int kDialogId = 202;
  static constexpr int kBarId = 837;
  static constexpr int kPercentId = 854;

  struct Task {
    int kind = 0;
    int32_t pageCommand = 0;
    int32_t* result = nullptr;
    void* buffer = nullptr;
    int32_t channel = -1;
    intptr_t extra1 = 0;  // saves: the channel marks (uint32_t[32]) or 0; raw saves: the size
    intptr_t extra2 = 0;
    int32_t size = 0;  // saves, gets, refreshes and direct calls: the buffer's size in bytes
    const char* part = nullptr;  // gets and refreshes of one part of the records (static text);
                                 // without a buffer the get only caches
  };

  CParamTaskDlg(QWidget* page, DeviceCallQueue& queue, ITaskTarget& target);

  // Appends a task; a kind outside 1..6 is ignored, and so is a save (kinds 1, 3 and 6)
  // without a result word. A save through the cache needs the buffer's size: give it as a
  // span or a record (a save of unknown size is refused when it runs).
  void AddTask(int kind, int32_t pageCommand, int32_t* result, void* buffer, int32_t channel, intptr_t extra1 = 0,
               intptr_t extra2 = 0);
  // A task on a buffer of known size (a get or refresh into a short one fails, a save of
  // another size than its page record is refused).
  void AddTask(int kind, int32_t pageCommand, int32_t* result, std::span<uint8_t> buffer, int32_t channel,
               intptr_t extra1 = 0, intptr_t extra2 = 0);
  // A task on a record, sized by its type.
  template <class Record>
    requires(std::is_class_v<Record> && std::is_trivially_copyable_v<Record>)
  void AddTask(int kind, int32_t pageCommand, int32_t* result, Record* record, int32_t channel, intptr_t extra1 = 0,
               intptr_t extra2 = 0) {
    AddTask(kind, pageCommand, result, std::span<uint8_t>(reinterpret_cast<uint8_t*>(record), sizeof(Record)), channel,
            extra1, extra2);
  }
  // Whether a kind is a save (1, 3, 6): those need a result word.
  static bool IsSave(int kind) { return kind == kSave || kind == kSaveRaw || kind == kSaveDirect; }
  // A get or refresh of the part of a page record that the text names (a static text).
  void AddPartTask(int kind, int32_t pageCommand, int32_t* result, std::span<uint8_t> buffer, int32_t channel,
                   const char* part);
  // A get that only caches the records of a page command's part (a static text).
  void AddCacheTask(int32_t pageCommand, int32_t* result, int32_t channel, const char* part);
  size_t TaskCount() const { return tasks_.size(); }
  // Runs the batch modally: IDOK, or IDCANCEL after a failed save or when the batch could
  // not be queued.
  int Run();

  bool Running() const { return running_; }
  bool Finished() const { return finished_; }
  int Outcome() const { return outcome_; }
  // Every progress value shown, in order.
  const std::vector<int>& Positions() const { return positions_; }
  // Called when the batch has ended, before the strip closes (the control's deferred calls).
  std::function<void()> onFinished;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetProgress(int value);
  void Finish(int outcome);

  DeviceCallQueue& queue_;
  ITaskTarget& target_;
  std::vector<Task> tasks_;
  std::vector<int> positions_;
  bool running_ = false;
  bool finished_ = false;
  int outcome_ = 0;
};

}  // namespace tavix::paramdesk
