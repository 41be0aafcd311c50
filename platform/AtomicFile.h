#pragma once
// The program's one atomic whole-file writer, and whole-file reads for the platform library.
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/Export.h"

namespace tavix::platform {

// The steps of an atomic write, in order.
enum class AtomicWriteStep { Create, Chmod, Write, Sync, Close, Rename };

// "create", "chmod", "write", "sync", "close" or "rename".
TAVIX_PLATFORM_API const char* AtomicWriteStepName(AtomicWriteStep step);

struct AtomicWriteOptions {
  // Permission bits of a new file; -1: 0666 less the umask.
  int newFileMode = -1;
  // Give the file newFileMode even when it exists (files holding secrets).
  bool forceMode = false;
};

// Replaces the file with bytes through a temporary file of a unique name in the same
// folder (".<name>.tmp-XXXXXX", never inherited by child processes) and a rename, so
// readers see the old or the new file, never half of one. A symbolic link is followed (its
// target is replaced, the link stays). An existing file keeps its permission bits and, when
// allowed, its owner. The umask is read, never changed. No folder is created. Returns 0, or
// the error number of the step that failed; the original is then left as it was and the
// temporary file is removed. Nothing is logged.
TAVIX_PLATFORM_API int ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                             const AtomicWriteOptions& options = {});

// ReplaceFileAtomically with newFileMode; false on failure, with a logged warning.
TAVIX_PLATFORM_API bool WriteFileAtomically(const std::string& path, std::string_view bytes, int newFileMode = -1);

// The process umask, read from /proc/self/status without changing it (022 when unknown).
TAVIX_PLATFORM_API mode_t CurrentUmask();

// Renames a file that cannot be used to "<path>.bad-<local time>" (with "-<n>" when that
// name is taken), so that no later write replaces the only copy. The new path, or empty
// when the rename failed (errno tells why).
TAVIX_PLATFORM_API std::string SetFileAside(const std::string& path);

// Whether writes flush the file and its folder to disk (the default). Tests and fuzzing
// only may turn it off for the whole process; the program never does.
TAVIX_PLATFORM_API void SetAtomicWriteSync(bool sync);
TAVIX_PLATFORM_API bool AtomicWriteSync();

// Test seam: asked before each step of every atomic write in the process, with the
// temporary file's name (empty before Create) and descriptor (-1 while it is not open:
// at Create and Rename). A non-zero error number makes that step fail with it. May block;
// an empty hook removes it.
using AtomicWriteHook = std::function<int(AtomicWriteStep step, int tempFd, const std::string& tempPath)>;
TAVIX_PLATFORM_API void SetAtomicWriteHookForTesting(AtomicWriteHook hook);

namespace detail {

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file into bytes. Missing when the file does not exist; Failed when it
// cannot be read, is not a regular file or is larger than 64 MiB. Platform library only.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes);

using platform::CurrentUmask;
using platform::WriteFileAtomically;

}  // namespace detail
}  // namespace tavix::platform
