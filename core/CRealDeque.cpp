/*
 * Hands blocks from pushing threads to a popping one through a mutex-guarded deque and sheds load
 * with a two-threshold drop mode. Push turns the mode on, Pop or Clear turns it off, and blocks
 * already queued are still delivered meanwhile. Push and Wake signal the condition variable
 * WaitForData sleeps on.
 */
#include "core/CRealDeque.h"

namespace tavix {

CRealDeque::PushResult CRealDeque::Push(RealDataBlock block) {
  PushResult result = PushResult::Queued;
  {
    std::lock_guard lock(mutex_);
    if (dropMode_) return PushResult::Dropped;  // the block's copy is freed here
    // The block that finds 30,000 queued is still stored, as the 30,001st; the next is dropped.
    if (blocks_.size() >= kEnterDropAt) {
      dropMode_ = true;
      result = PushResult::QueuedEnteringDrop;
    }
    blocks_.push_back(std::move(block));
  }
  changed_.notify_one();
  return result;
}

int CRealDeque::Pop(RealDataBlock& out, bool* restored) {
  if (restored) *restored = false;
  std::lock_guard lock(mutex_);
  if (blocks_.empty()) return -1;
  // The size is taken before this pop: at 1,000 blocks the mode stays, at 999 it ends.
  if (dropMode_ && blocks_.size() < kLeaveDropBelow) {
    dropMode_ = false;
    if (restored) *restored = true;
  }
  out = std::move(blocks_.front());
  blocks_.pop_front();
  return 0;
}

size_t CRealDeque::Clear(bool* restored) {
  // Declared outside the lock's scope, so the blocks are freed after the mutex is released.
  std::deque<RealDataBlock> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(blocks_);
    if (restored) *restored = dropMode_;
    dropMode_ = false;  // nothing left to drain: new blocks are queued again
  }
  return taken.size();
}

void CRealDeque::Wake() {
  {
    // Set under the mutex, or a waiter between its test and its sleep would miss the signal.
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

size_t CRealDeque::Size() const {
  std::lock_guard lock(mutex_);
  return blocks_.size();
}

bool CRealDeque::DropMode() const {
  std::lock_guard lock(mutex_);
  return dropMode_;
}

}  // namespace tavix
