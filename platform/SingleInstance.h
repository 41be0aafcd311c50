#pragma once
// A named single-instance lock: an exclusive lock on "<name>.lock" in the program folder.
// The lock ends with the process (or the object), so a crash never leaves it behind.
#include <string>

#include "platform/Export.h"

namespace tavix::platform {

class TAVIX_PLATFORM_API SingleInstanceLock {
 public:
  SingleInstanceLock() = default;
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  enum class Result { Acquired, AlreadyRunning, Failed };
  // Takes the lock of the name (characters other than letters, digits, '-', '_' and '.'
  // become '_'). Another holder, in this process or another, gives AlreadyRunning; an
  // empty name or a lock file that cannot be opened gives Failed. A lock already held by
  // this object is released first.
  Result Acquire(const std::string& name);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace tavix::platform
