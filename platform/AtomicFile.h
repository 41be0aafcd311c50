#pragma once
// Whole-file reads and atomic whole-file replacement, used inside the platform library.
// Not exported.
#include <string>
#include <sys/types.h>

namespace tavix::platform::detail {

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file into bytes. Missing when the file does not exist; Failed when it
// cannot be read, is not a regular file or is larger than 64 MiB.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces the file with bytes through a temporary file in the same folder and a rename,
// so readers see the old or the new file, never half of one. A symbolic link is followed
// (its target is replaced, the link stays). An existing file keeps its permission bits;
// a new file gets 0666 less the umask, or newFileMode when it is not -1. No folder is
// created. False on failure (the original is then left as it was).
bool WriteFileAtomically(const std::string& path, const std::string& bytes, int newFileMode = -1);

// The process umask, read without changing it.
mode_t CurrentUmask();

}  // namespace tavix::platform::detail
