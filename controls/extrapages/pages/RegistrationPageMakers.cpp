// Platform registration, address, entry-list, identity, registration-server and gateway pages.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/PageMakers.h"
#include "controls/extrapages/pages/RegistrationPages.h"

namespace tavix::extrapages {

namespace {

// Hands back the spec function itself rather than a built spec, so a type outside the list shows
// up as null before any record size or template is worked out.
PlatformPageSpec (*SpecMaker(int type))(const PageType&) {
  switch (type) {
    case 2: return ChannelUaSpec;
    case 4: return RegisterServerSpec;
    case 12: return ManageAddressSpec;
    case 14: return NatAddressSpec;
    case 15: return NetLoginSpec;
    case 31: return ChannelUaTextSpec;
    case 33: return ChannelIpListSpec;
    case 36: return RegisterModeSpec;
    case 41: return AutoRegisterSpec;
    case 42: return CameraIdSpec;
    case 47: return ServerListSpec;
    case 48: return GpsIntervalSpec;
    case 49: return SequenceNumSpec;
    case 50: return FixedPuidSpec;
    case 51: return EncoderSerialSpec;
    case 53: return CpeGatewaySpec;
    default: return nullptr;
  }
}

}  // namespace

// Looks the maker up once, then calls it with the whole row, because the spec also takes its
// dialog id and class name from there. A row of type 48, for example, selects GpsIntervalSpec; a
// type without a maker gives null and no page.
CInterPageDlg* MakeRegistrationPage(const PageType& row, CExtrapagesCtrl* control) {
  const auto maker = SpecMaker(row.type);
  if (!maker) return nullptr;
  return new CPlatformPage(maker(row), control, control);
}

}  // namespace tavix::extrapages
