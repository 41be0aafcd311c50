#pragma once
// Where the core asks for a path's "drive" and its free space, so that tests can stand in
// for full or roomy disks. On Linux a drive is the mount point of the file system holding
// the path: every folder of one file system shares it.
#include <cstdint>
#include <string>

namespace tavix {

class IDriveSpace {
 public:
  virtual ~IDriveSpace();
  // The drive of the path; empty when it has none (a relative or unreadable path).
  virtual std::string Drive(const std::string& path) = 0;
  // Free bytes of the drive holding the path; 0 when unknown.
  virtual uint64_t FreeBytes(const std::string& path) = 0;
};

// The machine's file systems (GetPathDrive, GetDiskFreeBytes).
IDriveSpace& RealDriveSpace();

// Free space in whole MB (1,048,576 bytes).
inline int64_t FreeMegabytes(IDriveSpace& space, const std::string& path) {
  return static_cast<int64_t>(space.FreeBytes(path) / 1048576u);
}

}  // namespace tavix
