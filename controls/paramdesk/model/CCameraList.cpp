/*
 * Collects the cameras that a search reports and hands them to the page in batches. Add checks for
 * repeats and bounds and appends under one lock, while TakeUnshown only moves taken_ along
 * cameras_, so a row number stays valid until Clear. wakePending_ links the two: Add asks for one
 * wake, and no further one until a take has emptied the list.
 */
#include "controls/paramdesk/model/CCameraList.h"

#include <arpa/inet.h>

#include <string>

#include "platform/Log.h"

namespace tavix::paramdesk::remote {

namespace {

// The shift leaves the low 16 bits for the port: address 0x0A000001 with port 80 gives
// 0x0A0000010050.
uint64_t Key(const FoundCamera& camera) { return (static_cast<uint64_t>(camera.address) << 16) | camera.port; }

std::string AddressText(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  return inet_ntop(AF_INET, &a, text, sizeof text) ? text : "?";
}

}  // namespace

std::optional<CCameraList::Added> CCameraList::Add(const FoundCamera& camera, uint32_t sender) {
  std::string warning;
  std::optional<Added> added;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before the bounds, so a repeat is never counted as dropped.
    if (known_.count(Key(camera))) return std::nullopt;
    size_t& fromSender = perSender_[sender];
    if (cameras_.size() >= kMaxCameras) {
      ++dropped_;
      if (!fullLogged_) {
        fullLogged_ = true;
        warning = "camera search: " + std::to_string(kMaxCameras) + " cameras listed; further answers are dropped";
      }
    } else if (fromSender >= kMaxPerSender) {
      ++dropped_;
      // Logged once, at the answer that first passes the host's bound.
      if (fromSender == kMaxPerSender) {
        warning = "camera search: " + AddressText(sender) + " answered for more than " +
                  std::to_string(kMaxPerSender) + " cameras; its further answers are dropped";
        // Steps past the bound so that the test above holds only once: the 65th new camera logs
        // and sets 65, and the 66th is just counted.
        ++fromSender;
      }
    } else {
      ++fromSender;
      known_.insert(Key(camera));
      cameras_.push_back(camera);
      added = Added{cameras_.size() - 1, generation_, !wakePending_};
      wakePending_ = true;
    }
  }
  // Logged after the lock is released, so that writing the log does not hold up other threads.
  if (!warning.empty()) TAVIX_LOG_WARN(warning);
  return added;
}

std::vector<FoundCamera> CCameraList::TakeUnshown(size_t most, bool* more) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FoundCamera> batch;
  while (taken_ < cameras_.size() && batch.size() < most) batch.push_back(cameras_[taken_++]);
  const bool waiting = taken_ < cameras_.size();
  wakePending_ = waiting;
  if (more) *more = waiting;
  return batch;
}

void CCameraList::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  cameras_.clear();
  known_.clear();
  perSender_.clear();
  taken_ = 0;
  dropped_ = 0;
  fullLogged_ = false;
  // A take already queued still runs; it finds the new search's cameras.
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

size_t CCameraList::Dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

std::optional<FoundCamera> CCameraList::At(size_t row) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (row >= cameras_.size()) return std::nullopt;
  return cameras_[row];
}

}  // namespace tavix::paramdesk::remote
