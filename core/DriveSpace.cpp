/*
 * Answers drive and free-space questions from the machine's file systems through one shared object
 * without state, built on the first call of RealDriveSpace.
 */
#include "core/DriveSpace.h"

#include "ui/base/FileUtils.h"

namespace tavix {

IDriveSpace::~IDriveSpace() = default;

namespace {

class MachineDriveSpace final : public IDriveSpace {
 public:
  std::string Drive(const std::string& path) override { return GetPathDrive(path); }
  uint64_t FreeBytes(const std::string& path) override { return GetDiskFreeBytes(path); }
};

}  // namespace

IDriveSpace& RealDriveSpace() {
  static MachineDriveSpace space;
  return space;
}

}  // namespace tavix
