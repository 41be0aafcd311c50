#pragma once
// A decoded value or the reason it could not be decoded. Nothing here throws.
#include <optional>
#include <string>
#include <utility>

namespace tavix::devproto {

enum class DecodeError {
  None,
  Truncated,       // fewer bytes than the layout needs
  WrongCommand,    // the packet is not of the expected command
  LengthMismatch,  // the declared length does not match the bytes
  Oversized,       // a length or count above the protocol's limit
  BadField,        // a field holds a value the layout forbids
  BadText,         // a text is not valid UTF-8 or contains a forbidden sequence
};

const char* DecodeErrorName(DecodeError error);

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(DecodeError error, std::string what) : error_(error), what_(std::move(what)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  DecodeError error() const { return error_; }
  // A short description for the log line of the caller.
  const std::string& what() const { return what_; }

 private:
  std::optional<T> value_;
  DecodeError error_ = DecodeError::None;
  std::string what_;
};

}  // namespace tavix::devproto
