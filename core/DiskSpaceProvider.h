#pragma once
// Where the core learns a folder's free space and "drive". The program's provider asks
// the file system (GetDiskFreeBytes, GetPathDrive: the mount point); tests give their own.
// On Linux every folder of one file system shares a drive.
#include <cstdint>
#include <string>

namespace tavix {

class IDiskSpaceProvider {
 public:
  virtual ~IDiskSpaceProvider() = default;
  // Free bytes of the file system holding the path; 0 when unknown.
  virtual uint64_t FreeBytes(const std::string& path) = 0;
  // The drive of the path; empty when it has none.
  virtual std::string Drive(const std::string& path) = 0;
};

// The file system's answers (mount points remembered per existing path); any thread.
IDiskSpaceProvider& SystemDiskSpace();

// Free space in whole MB (1,048,576 bytes).
inline int64_t FreeMegabytes(IDiskSpaceProvider& space, const std::string& path) {
  return static_cast<int64_t>(space.FreeBytes(path) / 1048576u);
}

}  // namespace tavix
