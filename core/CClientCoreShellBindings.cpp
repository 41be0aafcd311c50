// The main dialog's additions to the core: the window bindings of one main window.
#include <algorithm>

#include "core/CClientCore.h"

namespace tavix {

int CClientCore::RemoveWindowBindings(int window) {
  CScopedLock lock(windowTableLock_);
  std::erase_if(windowBindings_, [window](const MonitorWndItem& item) { return item.windowIndex == window; });
  return 0;
}

}  // namespace tavix
