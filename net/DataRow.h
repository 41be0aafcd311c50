#pragma once
// One block queued for sending on a TCP object. The row points at the caller's bytes (no
// copy); a row taken from a pool goes back to it at its last Release.
#include <cstdint>

#include "net/AX_IAddRefAble.h"

namespace tavix::net {

class DataRowPool;

class DataRow : public AX_IAddRefAble {
 public:
  explicit DataRow(DataRowPool* pool = nullptr) : pool_(pool) {}

  // Returns the row to its pool (or deletes it without one) when the count reaches 0.
  int32_t Release() override;

  DataRowPool* Pool() const { return pool_; }

  int32_t remaining = 0;       // bytes still to send
  uint32_t clientId = 0;       // connection the block goes to
  int socket = -1;             // that connection's socket when the block was queued
  uint32_t sendTag = 0;        // 16-bit tag returned to the caller
  uint32_t started = 0;        // non-zero once part of the block has been sent
  const char* data = nullptr;  // next byte to send (caller's storage)

 private:
  DataRowPool* pool_;
};

}  // namespace tavix::net
