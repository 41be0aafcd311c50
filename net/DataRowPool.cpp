/*
 * Recycles rows first in, first out under lock_; a row is allocated when none is idle.
 */
#include "net/DataRowPool.h"

#include <new>

namespace tavix::net {

DataRowPool::~DataRowPool() {
  CNewMutexGuard guard(lock_);
  while (!idle_.empty()) {
    // Deleted directly, since Release on a pooled row ends in Put.
    delete idle_.front();
    idle_.pop_front();
  }
}

DataRow* DataRowPool::Get() {
  CNewMutexGuard guard(lock_);
  // Null when memory runs out, so callers have to check.
  if (idle_.empty()) return new (std::nothrow) DataRow(this);
  DataRow* row = idle_.front();
  idle_.pop_front();
  return row;
}

int DataRowPool::Put(DataRow* row) {
  CNewMutexGuard guard(lock_);
  idle_.push_back(row);
  return 0;
}

size_t DataRowPool::IdleCount() {
  CNewMutexGuard guard(lock_);
  return idle_.size();
}

}  // namespace tavix::net
