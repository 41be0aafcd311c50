#pragma once
// A fixed-size array kept on the heap, for tables too large to lie inside their owner (the
// client core's window tables: the sanitizers' type checks find a class's virtual bases
// only within a megabyte of its start).
#include <array>
#include <cstddef>
#include <memory>

namespace tavix {

template <class T, size_t N>
class HeapArray {
 public:
  HeapArray() : items_(std::make_unique<std::array<T, N>>()) {}
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;

  T& operator[](size_t i) { return (*items_)[i]; }
  const T& operator[](size_t i) const { return (*items_)[i]; }
  static constexpr size_t size() { return N; }
  T* begin() { return items_->data(); }
  T* end() { return items_->data() + N; }
  const T* begin() const { return items_->data(); }
  const T* end() const { return items_->data() + N; }

 private:
  std::unique_ptr<std::array<T, N>> items_;  // value-initialised, like an array member with {}
};

}  // namespace tavix
