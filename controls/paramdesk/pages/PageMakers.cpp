/*
 * Finds the page for a node type by asking the family makers in turn and returning the first page
 * built, or null when none answers.
 */
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

CParamPage* MakePage(int type, QWidget* owner, const PageContext& context) {
  using Maker = CParamPage* (*)(int, QWidget*, const PageContext&);
  // The order matters only if two makers claim one type; the earlier one then wins.
  constexpr Maker kMakers[] = {MakeSystemPage, MakeStoragePage, MakeEncodePage, MakeRecordPage, MakeLogPage,
                               MakeDevicePage, MakeAlarmPage, MakeNetworkPage, MakeServicePage,
                               MakeRemotePage};
  for (Maker maker : kMakers) {
    if (CParamPage* page = maker(type, owner, context)) return page;
  }
  return nullptr;
}

}  // namespace tavix::paramdesk
