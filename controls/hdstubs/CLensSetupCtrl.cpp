/*
 * Answers the calls of the HD configuration control by dispatch id, with no pages behind them. One
 * static table ties each id to its argument list and to a small lambda. Most lambdas give back an
 * empty value or a fixed number; a few keep what the host hands over in the control's public
 * fields or pass the language file on to the base label. The table is then wrapped in a control
 * class, which the entry points on the last line export.
 */
#include "controls/hdstubs/CLensSetupCtrl.h"

#include <atomic>

#include "platform/com/ControlLibrary.h"

namespace tavix::hdstubs {

namespace {
// Raised in the constructor and lowered in the destructor; atomic, so the count can be read from
// another thread.
std::atomic<int> g_live{0};
}

CLensSetupCtrl::CLensSetupCtrl(QWidget* parent) : CNotAvailableArea(parent) {
  // Replaces the object name that the base constructor has just set, so a search by name finds
  // this control and not a plain area.
  setObjectName(QStringLiteral("CLensSetupCtrl"));
  ++g_live;
}
CLensSetupCtrl::~CLensSetupCtrl() { --g_live; }
int CLensSetupCtrl::LiveInstances() { return g_live.load(); }

const ui::DispatchTable<CLensSetupCtrl>& CLensSetupCtrl::Dispatch() {
  using C = CLensSetupCtrl;
  using ui::ControlArgs;
  using ui::ControlValue;
  namespace ls = tavix::lenssetup;
  constexpr auto M = &ui::Method<C>;
  const ui::ArgSpec L = ui::kLongArg, S = ui::kShortArg, T = ui::kTextArg;
  const ui::ArgSpec P = ui::RecordArg<ParmCallbackRecord>(), V = ui::RecordArg<ConfigValueRecord>();
  // For members that take a call and drop it: the result is an empty value, while zero below
  // answers with a real number 0.
  auto nothing = [](C&, const ControlArgs&) -> ControlValue { return {}; };
  auto zero = [](C&, const ControlArgs&) -> ControlValue { return int64_t{0}; };
  (void)S;
  // Built on the first call and shared by all instances. The lambdas capture nothing and get the
  // control as their first argument, so the table holds no state of one control.
  static const ui::DispatchTable<C> table{
      "HD configuration stand-in",
      {
          M(ls::kSetFunctionEnable, "SetFunctionEnable", {}, {L, ui::kBoolArg}, nothing),
          M(ls::kSetDeviceInfo, "SetDeviceInfo", {}, {L}, nothing),
          M(ls::kRefreshParm, "RefreshParm", {}, {}, nothing),
          M(ls::kSetDefaultShowPage, "SetDefaultShowPage", {}, {L}, nothing),
          M(ls::kSetLanguageIniFilePath, "SetLanguageIniFilePath", {}, {T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetLanguageFile(ui::ArgText(a, 0));
              return {};
            }),
          M(ls::kRegisterGetParmBackcall, "RegisterGetParmBackcall", {}, {P},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.getCallback = ui::ArgRecord<ParmCallbackRecord>(a, 0);
              return {};
            }),
          M(ls::kRegisterSaveParmBackcall, "RegisterSaveParmBackcall", {}, {P},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.saveCallback = ui::ArgRecord<ParmCallbackRecord>(a, 0);
              return {};
            }),
          M(ls::kSetConfigControlLimit, "SetConfigControlLimit", {}, {T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              // Keeps at most the first 255 characters: a name of 300 loses its last 45, and the
              // answer is still 1.
              c.user = ui::ArgText(a, 0).substr(0, 255);
              return int64_t{1};
            }),
          // No page tree: an inserted page is refused.
          M(ls::kInsertOtherCWnd, "InsertOtherCWnd", {}, {L, L, T},
            [](C&, const ControlArgs&) -> ControlValue { return int64_t{-1}; }),
          M(ls::kDeleteOtherCWnd, "DeleteOtherCWnd", {}, {L},
            [](C&, const ControlArgs& a) -> ControlValue {
              const int32_t index = ui::ArgLong(a, 0);
              // Indexes from -1 to 31 are accepted: 5 gives 5, -1 gives 0, while -2 and 32 give
              // -1.
              return int64_t{index < -1 || index > 31 ? -1 : (index == -1 ? 0 : index)};
            }),
          M(ls::kGetOtherCWnd, "GetOtherCWnd", {}, {L}, zero),
          M(ls::kUpdateTreeview, "UpdateTreeview", {}, {L, L}, zero),
          M(ls::kRegisterGetConfigValue, "RegisterGetConfigValue", {}, {V},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.configValue = ui::ArgRecord<ConfigValueRecord>(a, 0);
              return {};
            }),
          M(ls::kAboutBox, "AboutBox", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue {
              ui::ShowControlAboutBox(&c, "Lenssetup", "Lenssetup Control, Version 1.0");
              return {};
            }),
      }};
  return table;
}

namespace {
using ControlClass = ui::DispatchControlClass<CLensSetupCtrl>;
// The class id is the one CConfigIpcHD creates its control by, so both sides must keep using the
// same constant.
constexpr TavixClassInfo kInfo{lenssetup::kClassId, lenssetup::kProgId, "Lenssetup Control", kTavixClassControl,
                               0x20191, nullptr, nullptr};
constexpr com::ClassObjectLibrary<ControlClass> kLibrary{kInfo, "HD configuration stand-in"};
}  // namespace

}  // namespace tavix::hdstubs

TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(tavix::hdstubs::kLibrary)
