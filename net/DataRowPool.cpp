#include "net/DataRowPool.h"

#include <new>

namespace tavix::net {

DataRowPool::~DataRowPool() {
  lock_.Lock();
  while (!idle_.empty()) {
    delete idle_.front();
    idle_.pop_front();
  }
  lock_.Unlock();
}

DataRow* DataRowPool::Get() {
  lock_.Lock();
  DataRow* row = nullptr;
  if (!idle_.empty()) {
    row = idle_.front();
    idle_.pop_front();
  } else {
    row = new (std::nothrow) DataRow(this);
  }
  lock_.Unlock();
  return row;
}

int DataRowPool::Put(DataRow* row) {
  lock_.Lock();
  idle_.push_back(row);
  lock_.Unlock();
  return 0;
}

size_t DataRowPool::IdleCount() {
  lock_.Lock();
  const size_t n = idle_.size();
  lock_.Unlock();
  return n;
}

}  // namespace tavix::net
