// What the video grid host asks of the core beyond the live windows' operations.
#include <vector>

#include "core/CClientCore.h"

namespace tavix {

int CClientCore::RemoveWindowBindingsOf(int window, int picture) {
  CScopedLock lock(windowTableLock_);
  if (window < 0 || window >= windowCount_) return -1;
  std::erase_if(windowBindings_, [window, picture](const MonitorWndItem& item) {
    return item.windowIndex == window && (picture == -1 || item.subWindow == picture);
  });
  return 0;
}

}  // namespace tavix
