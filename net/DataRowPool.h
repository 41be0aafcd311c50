#pragma once
// Idle DataRow items of one TCP object, recycled instead of freed.
#include <deque>

#include "net/CThreadMutex.h"
#include "net/DataRow.h"

namespace tavix::net {

class DataRowPool {
 public:
  DataRowPool() = default;
  // Deletes every idle row. Rows still queued must have been released before.
  ~DataRowPool();
  DataRowPool(const DataRowPool&) = delete;
  DataRowPool& operator=(const DataRowPool&) = delete;

  // An idle row, or a new one owned by this pool; its count is as it was left (0).
  DataRow* Get();
  // Appends a row to the idle queue; 0.
  int Put(DataRow* row);
  size_t IdleCount();

 private:
  CThreadMutex lock_;
  std::deque<DataRow*> idle_;  // guarded by lock_
};

}  // namespace tavix::net
