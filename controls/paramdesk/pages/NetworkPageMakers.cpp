// Network, advanced network and e-mail pages.
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

CParamPage* MakeNetworkPage(int type, QWidget* owner, const PageContext& context) {
  (void)owner;
  (void)context;
  switch (type) {
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
