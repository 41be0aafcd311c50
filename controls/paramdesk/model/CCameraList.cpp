#include "controls/paramdesk/model/CCameraList.h"

namespace tavix::paramdesk::remote {

std::optional<CCameraList::Added> CCameraList::Add(const FoundCamera& camera) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const FoundCamera& known : cameras_) {
    if (known.SameDevice(camera)) return std::nullopt;
  }
  cameras_.push_back(camera);
  return Added{cameras_.size() - 1, generation_};
}

void CCameraList::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  cameras_.clear();
  ++generation_;
}

uint64_t CCameraList::Generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

size_t CCameraList::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cameras_.size();
}

std::optional<FoundCamera> CCameraList::At(size_t row) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (row >= cameras_.size()) return std::nullopt;
  return cameras_[row];
}

}  // namespace tavix::paramdesk::remote
