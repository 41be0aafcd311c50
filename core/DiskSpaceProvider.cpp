#include "core/DiskSpaceProvider.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

class SystemDiskSpaceProvider : public IDiskSpaceProvider {
 public:
  uint64_t FreeBytes(const std::string& path) override { return GetDiskFreeBytes(path); }
  // The mount point is looked up again only when the path names another file (or none)
  // than at the last lookup: the free-space check asks for the same folders every few
  // seconds, and a lookup resolves every level of the path.
  std::string Drive(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return GetPathDrive(path);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = drives_.find(path);
      if (it != drives_.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino) {
        return it->second.drive;
      }
    }
    std::string drive = GetPathDrive(path);
    std::lock_guard<std::mutex> lock(mutex_);
    if (drives_.size() >= kMaxPaths) drives_.clear();
    drives_[path] = Known{st.st_dev, st.st_ino, drive};
    return drive;
  }

 private:
  struct Known {
    dev_t device;
    ino_t inode;
    std::string drive;
  };
  static constexpr size_t kMaxPaths = 256;
  std::mutex mutex_;
  std::map<std::string, Known> drives_;
};

}  // namespace

IDiskSpaceProvider& SystemDiskSpace() {
  static SystemDiskSpaceProvider provider;
  return provider;
}

}  // namespace tavix
