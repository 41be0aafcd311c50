// Remote device and vehicle pages.
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

CParamPage* MakeRemotePage(int type, QWidget* owner, const PageContext& context) {
  (void)owner;
  (void)context;
  switch (type) {
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
