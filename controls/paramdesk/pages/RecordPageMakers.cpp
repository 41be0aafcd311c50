// Recording control, schedule and snapshot pages.
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

CParamPage* MakeRecordPage(int type, QWidget* owner, const PageContext& context) {
  (void)owner;
  (void)context;
  switch (type) {
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
