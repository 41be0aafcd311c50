// The ACS page (type 3): its own record, and, on a device whose wireless link is CDMA 1x
// or EVDO, four texts of the mobile identity record (type 45). The dial-up record tells
// which; until it has been read the mobile identity stays hidden and untouched.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "controls/extrapages/pages/AccessTemplates.h"
#include "sdk/devproto/AccessLayouts.h"
#include "sdk/devproto/ByteOrder.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages::access {

namespace {

namespace layout = devproto::access;

struct MobileText {
  int id;
  size_t offset;
  size_t width;
};
// Each row drives four steps of the page: the length limit, the enabling, the filling after a read
// and the write before a send. A new edit needs its row here and also its id, with that of its
// label, in kMobileControls, or it would not be hidden with the others.
constexpr MobileText kMobileTexts[] = {
    {id::kMdn, offsetof(layout::MobileIdRecord, mdn), sizeof(layout::MobileIdRecord::mdn)},
    {id::kImsi, offsetof(layout::MobileIdRecord, imsi), sizeof(layout::MobileIdRecord::imsi)},
    {id::kUim, offsetof(layout::MobileIdRecord, uimId), sizeof(layout::MobileIdRecord::uimId)},
    {id::kEsn, offsetof(layout::MobileIdRecord, esn), sizeof(layout::MobileIdRecord::esn)},
};
constexpr int kMobileControls[] = {id::kMdnLabel, id::kMdn,  id::kImsiLabel, id::kImsi,
                                   id::kUimLabel, id::kUim,  id::kEsnLabel,  id::kEsn};

// The hooks share one instance, which carries the mobile identity from a read to the next send.
// The bytes of mobileRecord may be used only while mobileRead is true.
struct AcsState {
  bool networksKnown = false;  // the dial-up record was read
  bool mobile = false;         // CDMA 1x or EVDO offered
  bool mobileRead = false;     // the mobile identity record of the last read
  ui::RecordBytes mobileRecord;
};

void ShowMobile(CPlatformPage& page, const AcsState& state) {
  for (int id : kMobileControls) page.ShowItem(id, state.mobile);
}

}  // namespace

// Both macros expect an alias named Rec in the function that uses them, and they are undefined
// again at the end.
#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

std::optional<PlatformPageSpec> AcsPageSpec(int type) {
  namespace c = id::acs;
  // An empty result tells the caller that the type is not handled here.
  if (type != layout::kAcsType) return std::nullopt;
  using Rec = layout::AcsRecord;
  PlatformPageSpec spec = AccessBase(type, sizeof(Rec));
  spec.lists = {{c::kMonitor, {"TCP", "UDP"}, false}, {c::kPlayback, {"TCP", "UDP"}, false}};
  const ui::ListMap transports{{0, 1}, -1};
  ui::RecordFields f(spec.page.fields);
  // Texts take one character less than their field, so a 32-byte field would take 31 and keep its
  // last byte for the zero. Reg Port and Local Port start at 1, while Tr Port also takes 0.
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .DottedIp(c::kRegIp, AT(regIp), WIDTH(regIp), "Reg IP")
      .U16(c::kRegPort, AT(regPort), 1, 65535, "Reg Port")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user) - 1, ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password")
      .Text(c::kPuId, AT(puid), WIDTH(puid), WIDTH(puid) - 1, ui::TextFill::Zero, "PU ID")
      .List(c::kMonitor, AT(monitorTransport), WIDTH(monitorTransport), transports, "Monitor")
      .List(c::kPlayback, AT(playbackTransport), WIDTH(playbackTransport), transports, "Playback")
      .Check(c::kAcsEnable, AT(acsEnable), WIDTH(acsEnable), "ACS Enable")
      .U32(c::kTimeZone, AT(timeZone), 0, 0xFFFFFFFF, "Time Zone")
      .DottedIp(c::kTrIp, AT(trIp), WIDTH(trIp), "Tr IP")
      .U16(c::kTrPort, AT(trPort), 0, 65535, "Tr Port")
      .U16(c::kLocalPort, AT(localPort), 1, 65535, "Local Port")
      .Text(c::kAcsUrl, AT(acsUrl), WIDTH(acsUrl), WIDTH(acsUrl) - 1, ui::TextFill::Zero, "ACS URL")
      .Text(c::kAcsUser, AT(acsUser), WIDTH(acsUser), WIDTH(acsUser) - 1, ui::TextFill::Zero, "ACS User")
      .Text(c::kAcsPsw, AT(acsPassword), WIDTH(acsPassword), WIDTH(acsPassword) - 1, ui::TextFill::Zero, "ACS Psw")
      .Text(c::kLocalUser, AT(localUser), WIDTH(localUser), WIDTH(localUser) - 1, ui::TextFill::Zero, "Local User")
      .Text(c::kLocalPsw, AT(localPassword), WIDTH(localPassword), WIDTH(localPassword) - 1, ui::TextFill::Zero,
            "Local Psw");

  // The hooks run after this function has returned, so each one captures the shared pointer by
  // value. A plain local would be gone by then, and separate copies would not see each other's
  // changes.
  auto state = std::make_shared<AcsState>();
  spec.hooks.init = [state](CPlatformPage& page) {
    page.SetCurSel(c::kMonitor, 0);
    page.SetCurSel(c::kPlayback, 0);
    for (const MobileText& text : kMobileTexts) page.LimitText(text.id, static_cast<int>(text.width));
    ShowMobile(page, *state);
  };
  spec.hooks.beforeRead = [state](CPlatformPage& page) {
    // A failed dial-up read leaves networksKnown false, so the next read of the page tries again.
    // After one success the answer is kept and the dial-up record is not requested any more.
    if (!state->networksKnown && page.Control()) {
      std::vector<uint8_t> dialup(layout::kDialupSize, 0);
      if (page.Control()->GetParm(layout::kDialupConfig, -1, dialup.data(), static_cast<int32_t>(dialup.size()))) {
        const uint32_t networks = devproto::ReadU32(&dialup[layout::kDialupNetworksAt]);
        state->networksKnown = true;
        // Either bit is enough: a word with only the EVDO bit set gives true, one with neither bit
        // gives false.
        state->mobile = (networks & (layout::kNetworkCdma1x | layout::kNetworkEvdo)) != 0;
      }
      ShowMobile(page, *state);
    }
    // Cleared ahead of the early return, so that a skipped or failed read cannot leave the flag of
    // an earlier one standing and let beforeSend write an old record.
    state->mobileRead = false;
    if (!state->mobile || !page.Control()) return;
    state->mobileRecord.assign(sizeof(layout::MobileIdRecord), 0);
    state->mobileRead = page.Control()->GetParm(16, layout::kMobileIdType, state->mobileRecord.data(),
                                                static_cast<int32_t>(state->mobileRecord.size())) != 0;
  };
  // Two results meet here. The edits are enabled by the mobile identity's own read alone, but they
  // are filled only when the page's record was read as well.
  spec.hooks.afterRead = [state](CPlatformPage& page, bool read) {
    if (!state->mobile) return;
    // The mobile identity is edited only over a record that was read.
    for (const MobileText& text : kMobileTexts) page.EnableItem(text.id, state->mobileRead);
    if (!read || !state->mobileRead) return;
    for (const MobileText& text : kMobileTexts) {
      page.SetItemText(text.id, ui::ReadFixedText(state->mobileRecord, text.offset, text.width));
    }
  };
  // The mobile identity goes first; its failure shows the control's message and the page's
  // own record is saved all the same.
  spec.hooks.beforeSend = [state](CPlatformPage& page, ui::RecordBytes&) {
    if (!state->mobile || !state->mobileRead || !page.Control()) return true;
    // The texts are written into a copy. Bytes outside the four texts go back as they were read,
    // and a refused save leaves mobileRecord unchanged.
    ui::RecordBytes mobile = state->mobileRecord;
    for (const MobileText& text : kMobileTexts) {
      ui::WriteFixedText(mobile, text.offset, text.width, page.GetItemText(text.id), ui::TextFill::Zero);
    }
    if (page.Control()->SaveParm(16, layout::kMobileIdType, mobile.data(), static_cast<int32_t>(mobile.size()))) {
      // The accepted bytes become the base of the next send, so a second save without a read in
      // between starts from them.
      state->mobileRecord = std::move(mobile);
    }
    return true;
  };
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages::access
