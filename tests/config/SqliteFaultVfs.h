#pragma once
// A SQLite VFS for fault tests: it wraps the default VFS, becomes the default itself, and
// counts every open, read, write, truncate and sync. Armed at N, the Nth counted call
// fails with an I/O error (once, or that call and every later one).
#include <cstdint>

namespace tavix::test {

class SqliteFaultVfs {
 public:
  // Registers the wrapper as the default VFS once per process.
  static void Install();
  // Starts counting from 0; failAt 0 never fails. With sticky, every call from the
  // failAt-th on fails.
  static void Arm(int64_t failAt, bool sticky);
  static void Disarm();
  // Calls counted since the last Arm.
  static int64_t Calls();
  // Calls that were made to fail since the last Arm.
  static int64_t Failures();
};

}  // namespace tavix::test
