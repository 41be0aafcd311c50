#pragma once
// A growable byte buffer: grows by a fixed step (plus the request when that is larger),
// keeps its contents zero-terminated.
#include <cstddef>
#include <string>
#include <vector>

namespace tavix::net {

class ByteBuffer {
 public:
  explicit ByteBuffer(size_t growthStep = 1024) : growthStep_(growthStep) {}

  // Makes room for n more bytes: nothing while n is less than the free room, else the
  // capacity grows by the step, plus n when n is at least the step. New room is zeroed.
  void Reserve(size_t n);
  // Appends bytes (reserving room first).
  void Append(const char* data, size_t n);
  void Append(const std::string& text) { Append(text.data(), text.size()); }
  // Releases the storage; capacity, used length and growth step become 0.
  void Free();

  size_t Capacity() const { return storage_.size(); }
  size_t Used() const { return used_; }
  size_t GrowthStep() const { return growthStep_; }
  // The contents up to the first NUL.
  std::string Text() const;

 private:
  std::vector<char> storage_;
  size_t used_ = 0;
  size_t growthStep_;
};

}  // namespace tavix::net
