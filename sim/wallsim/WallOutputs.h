#pragma once
// The 32 outputs of one server as pictures. A worker thread opens the live streams the
// current items name and stops those no output shows any more; the network SDK's media
// threads decode into each source's latest picture; Compose draws an output from them.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "sim/wallsim/WallPlan.h"
#include "sim/wallsim/WallSim.h"

namespace tavix::wallsim {

class WallOutputs {
 public:
  static constexpr int kOutputs = 32;
  static constexpr size_t kMaxNotes = 1000;  // the older half goes when full

  explicit WallOutputs(const WallSimOptions& options);
  ~WallOutputs();
  WallOutputs(const WallOutputs&) = delete;
  WallOutputs& operator=(const WallOutputs&) = delete;

  void Start();
  // Joins the worker and closes every stream; safe to call twice.
  void Stop();

  // The plan starts now on the output; Clear leaves it empty.
  void Run(int output, std::shared_ptr<const Plan> plan);
  void Clear(int output);

  WallPicture Compose(int output) const;
  bool WaitForPictures(int output, int timeoutMs) const;
  bool WaitForStreamsSettled(int timeoutMs) const;
  std::vector<std::string> OpenStreams() const;
  size_t NoSignalCount() const;
  std::vector<std::string> Notes() const;
  void Note(std::string text);  // kept up to kMaxNotes

  // Writes RGB rows (3 bytes a pixel, unpadded) as a PNG file.
  static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error);

 private:
  struct Source;
  using Key = std::tuple<std::string, uint16_t, std::string, std::string, int, int>;
  struct Running {
    std::shared_ptr<const Plan> plan;
    int64_t startMonoMs = 0;
    int64_t startWallMs = 0;
  };
  // What an output shows at the clock's present: the task and each window's item.
  struct Current {
    const PlanTask* task = nullptr;
    std::vector<const PlanChannel*> items;  // per window; null: no items
  };

  static Key KeyOf(const PlanChannel& item);
  Current CurrentOf(const Running& running) const;
  void WorkerLoop();
  void Open(const std::shared_ptr<Source>& source);
  void Close(const std::shared_ptr<Source>& source);
  void Fail(Source& source, const std::string& why) const;
  void AddNoteLocked(std::string text) const;
  // Current sources of an output (null where the worker has not made one yet).
  std::vector<std::shared_ptr<Source>> SourcesOf(const Current& current) const;

  WallSimOptions options_;
  platform::IClockSource* clock_;

  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;
  Running outputs_[kOutputs];                   // guarded by mutex_
  std::map<Key, std::shared_ptr<Source>> sources_;  // guarded by mutex_
  std::vector<std::shared_ptr<Source>> closing_;    // guarded by mutex_: being closed by the worker
  mutable size_t noSignal_ = 0;                 // guarded by mutex_
  mutable std::vector<std::string> notes_;      // guarded by mutex_
  bool stop_ = false;                           // guarded by mutex_
  bool settled_ = true;                         // guarded by mutex_: the last pass had nothing to do
  std::thread worker_;
};

}  // namespace tavix::wallsim
