#include "core/DiskSpaceProvider.h"

#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

class SystemDiskSpaceProvider : public IDiskSpaceProvider {
 public:
  uint64_t FreeBytes(const std::string& path) override { return GetDiskFreeBytes(path); }
  std::string Drive(const std::string& path) override { return GetPathDrive(path); }
};

}  // namespace

IDiskSpaceProvider& SystemDiskSpace() {
  static SystemDiskSpaceProvider provider;
  return provider;
}

}  // namespace tavix
