// The configuration host control's dispatch table, its page tree assembly and the
// library's registration entry points.
#include "controls/optionhost/COptionHostCtrl.h"
#include "controls/optionhost/model/PageTree.h"
#include "platform/Log.h"
#include "platform/ObjectHandles.h"
#include "platform/com/ControlLibrary.h"

namespace tavix::optionhost {

using ui::ArgBool;
using ui::ArgLong;
using ui::ArgShort;
using ui::ArgText;
using ui::ControlArgs;
using ui::ControlValue;

// Fills the page tree of the current pair in one pass: read the device's facts once, let
// SelectExtraPages choose from them, then have the extended-pages control make each page and the
// configuration control insert it. The pair must already exist, since both halves are used here.
void COptionHostCtrl::BuildConfigUI() {
  IHostedControls* hosted = factory_.Current();
  // Without a positive login or a hosted pair this returns before any device read and leaves
  // accounts_ as it was.
  if (login_ <= 0 || !hosted) return;
  const DeviceFacts facts = CollectDeviceFacts(sdk_, login_, longTimeouts_ != 0);
  // Copied into the member because facts ends with this call.
  accounts_ = facts.accounts;
  // Any non-zero value in the rule file counts as on.
  const auto switches = [this](const std::string& key) { return ruleFile_->GetSwitch(CDeviceRuleFile::kSwitchSection, key) != 0; };
  const auto translate = [this](const std::string& key) { return texts_.Text(key); };
  for (const ExtraPage& page : SelectExtraPages(facts, factory_.Variant() == kHdVariant, switches, uiMode_, user_)) {
    const int32_t window = hosted->GetPageWindow(page.pageType);
    // A page that could not be made, or whose handle no longer resolves to an object, is skipped
    // alone; the remaining pages are still tried.
    if (window == 0 || !platform::ObjectFromHandle(window)) continue;
    const std::string name = ExtraPageName(page, translate);
    // The order of the two tests matters: InsertPage runs for each page that got a window, and the
    // name is recorded only after a refusal. The set is a member, so a second build that meets the
    // same refusal logs nothing more.
    if (hosted->InsertPage(page.index, window, name) < 0 && refusedPages_.insert(name).second) {
      TAVIX_LOG_WARN("configuration host: the configuration control has no slot " + std::to_string(page.index) +
                     " for the page \"" + name + "\"; it is not shown");
    }
  }
}

// One table serves all instances, because each handler receives its control as an argument and
// captures none.
const ui::DispatchTable<COptionHostCtrl>& COptionHostCtrl::Dispatch() {
  using C = COptionHostCtrl;
  constexpr auto M = &ui::Method<C>;
  const ui::ArgSpec L = ui::kLongArg, S = ui::kShortArg, B = ui::kBoolArg, T = ui::kTextArg;
  // Adapts a body without a result to the handler shape by returning an empty value. The body is
  // captured by copy since the static table outlives this call's locals.
  auto none = [](auto&& body) {
    return [body](C& c, const ControlArgs& a) -> ControlValue {
      body(c, a);
      return {};
    };
  };
  static const ui::DispatchTable<C> table{
      "configuration host",
      {
          M(kSetParamNeed, "SetParamNeed", {}, {L, S, T, T, T}, none([](C& c, const ControlArgs& a) {
              // Each index and reader must match the spec list beside it: {L, S, T, T, T} means
              // ArgLong at 0, ArgShort at 1 and ArgText at 2 to 4. Change both together.
              c.SetParamNeed(ArgLong(a, 0), ArgShort(a, 1), ArgText(a, 2), ArgText(a, 3), ArgText(a, 4));
            })),
          M(kLoginDevice, "LoginDevice", {}, {L, L, L},
            [](C& c, const ControlArgs& a) -> ControlValue {
              // Widening to 64 bits keeps the sign, so a result of -1 stays -1.
              return int64_t{c.LoginDevice(ArgLong(a, 0), ArgLong(a, 1), ArgLong(a, 2))};
            }),
          M(kLogoutDevice, "LogoutDevice", {}, {L},
            none([](C& c, const ControlArgs& a) { c.LogoutDevice(ArgLong(a, 0)); })),
          M(kShowCfgUI, "ShowCfgUI", {}, {B, L},
            [](C& c, const ControlArgs& a) -> ControlValue {
              // The flag is reduced to 1 or 0, so a caller of this member cannot pass another show
              // code through it.
              return int64_t{c.ShowCfgUI(ArgBool(a, 0) ? 1 : 0, ArgLong(a, 1))};
            }),
          M(kCleanupSDK, "CleanupSDK", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue { return int64_t{c.CleanupSDK()}; }),
          M(kInitSDK, "InitSDK", {}, {L, L},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.InitSDK(ArgLong(a, 0), ArgLong(a, 1))}; }),
          M(kSetLoginHandle, "SetLoginHandle", {}, {L, T, T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.SetLoginHandle(ArgLong(a, 0), ArgText(a, 1), ArgText(a, 2))};
            }),
          M(kSetLoginHandleIni, "SetLoginHandleIni", {}, {L, T, T, T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.SetLoginHandleIni(ArgLong(a, 0), ArgText(a, 1), ArgText(a, 2), ArgText(a, 3))};
            }),
          M(kSetParamNeedIni, "SetParamNeedIni", {}, {L, S, T, T, T, T}, none([](C& c, const ControlArgs& a) {
              c.SetParamNeedIni(ArgLong(a, 0), ArgShort(a, 1), ArgText(a, 2), ArgText(a, 3), ArgText(a, 4),
                                ArgText(a, 5));
            })),
          M(kSetFileNeed, "SetFileNeed", {}, {T, T},
            none([](C& c, const ControlArgs& a) { c.SetFileNeed(ArgText(a, 0), ArgText(a, 1)); })),
          M(kSetLoginHandleIniNew, "SetLoginHandleIniNew", {}, {L, T, T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              // The last text here is the parameters, whereas in SetLoginHandleIni index 2 is the
              // language file and the parameters follow at 3.
              return int64_t{c.SetLoginHandleIniNew(ArgLong(a, 0), ArgText(a, 1), ArgText(a, 2))};
            }),
          M(kLoginDeviceEx, "LoginDeviceEx", {}, {T, L, T, T, L, T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              // The port is a long here, so 40000 arrives unchanged; the signed short of
              // SetParamNeed can carry it only as -25536.
              return int64_t{c.LoginDeviceEx(ArgText(a, 0), ArgLong(a, 1), ArgText(a, 2), ArgText(a, 3), ArgLong(a, 4),
                                             ArgText(a, 5))};
            }),
          M(kLoginDeviceExByDDNS, "LoginDeviceExByDDNS", {}, {T, L, T, L, T, T, L, T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              // Index 1 is the DDNS port and index 3 the device port. Both are longs, so swapping
              // them would still fit the spec list.
              return int64_t{c.LoginDeviceExByDDNS(ArgText(a, 0), ArgLong(a, 1), ArgText(a, 2), ArgLong(a, 3),
                                                   ArgText(a, 4), ArgText(a, 5), ArgLong(a, 6), ArgText(a, 7))};
            }),
          M(kSetNetworkParam, "SetNetworkParam", {}, {L, L},
            none([](C& c, const ControlArgs& a) { c.SetNetworkParam(ArgLong(a, 0), ArgLong(a, 1)); })),
          M(kAboutBox, "AboutBox", {}, {}, none([](C& c, const ControlArgs&) { c.AboutBox(); })),
      }};
  return table;
}

namespace {

constexpr const char* kTypeName = "Optionhost Control";
constexpr const char* kTypeLibId = "{6E1A33C2-7D4B-4F0E-9C1A-3B8E5D2F7A61}";
constexpr const char* kPropPageClassId = "{B2C8E4F1-5A6D-4E3B-8F9C-0D1E2A3B4C5D}";
constexpr const char* kPropPageProgId = "OPTIONHOST.OptionhostPropPage.1";
constexpr const char* kPropPageTypeName = "Optionhost Property Page";
constexpr uint32_t kMiscStatus = 0x20191;

using ControlClass = ui::DispatchControlClass<COptionHostCtrl>;
constexpr TavixClassInfo kControlInfo{kClassId, kProgId, kTypeName, kTavixClassControl, kMiscStatus, kTypeLibId, "1.0"};
// The property page carries no status bits, type library or version, unlike the control above.
constexpr TavixClassInfo kPageInfo{kPropPageClassId, kPropPageProgId, kPropPageTypeName, kTavixClassPropertyPage, 0,
                                   nullptr, nullptr};
constexpr com::ClassObjectLibrary<ControlClass> kLibrary{kControlInfo, "configuration host"};

}  // namespace
}  // namespace tavix::optionhost

// Stands outside the namespaces, hence the qualified names. It must stay in this source file,
// because both objects live in an unnamed namespace and cannot be named from another one.
TAVIX_CONTROL_LIBRARY_ENTRY_POINTS_WITH_PAGE(tavix::optionhost::kLibrary, tavix::optionhost::kPageInfo,
                                              "configuration host property page")
