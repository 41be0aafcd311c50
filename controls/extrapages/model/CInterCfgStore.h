#pragma once
// The configuration blocks the pages of one control read again and again: the system
// record (command 1) and the two event linkage records (50, 51). One store per control,
// so that one control's drop leaves another's blocks alone. It reaches the host only
// through its control. UI thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/extrapages/model/IExtraHost.h"

namespace tavix::extrapages {

class CInterCfgStore {
 public:
  static constexpr int32_t kSystemCommand = 1;
  static constexpr int32_t kSystemSize = 212;
  static constexpr int32_t kLinkageSize = 24644;

  explicit CInterCfgStore(IExtraHost* control) : control_(control) {}
  virtual ~CInterCfgStore() = default;
  CInterCfgStore(const CInterCfgStore&) = delete;
  CInterCfgStore& operator=(const CInterCfgStore&) = delete;

  // 212 for 1, 24644 for 50 and 51, else 0.
  static int32_t RecordSize(int32_t command);
  // The command's block (made when missing and create is set); null for other commands.
  uint8_t* Slot(int32_t command, bool create);
  bool Cached(int32_t command) const;
  void Drop(int32_t command);
  void FreeAll();

  // A cached block is copied out without asking the host. Otherwise the host is asked;
  // a failed read caches nothing and leaves the buffer as it was (0).
  int32_t Get(int32_t command, void* buffer, int32_t channel);
  // Sends the buffer; on success it becomes the cached block. A refused save leaves the
  // cache as it was.
  int32_t Save(int32_t command, const void* buffer, int32_t channel);
  // Drops the block and reads it again.
  int32_t Reload(int32_t command, void* buffer, int32_t channel);
  // The system record's byte of the index 1 to 7 (2 channels, 4 alarm outputs, 7 serial
  // ports); -1 for other indexes or when the record cannot be read.
  int GetCapability(int index);

 private:
  static int Index(int32_t command);

  IExtraHost* control_;
  std::array<std::unique_ptr<std::vector<uint8_t>>, 3> blocks_;
};

}  // namespace tavix::extrapages
