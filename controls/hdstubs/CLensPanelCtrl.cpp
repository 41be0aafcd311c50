/*
 * Accepts the calls a host makes on the lens panel control and keeps what they pass, without
 * acting on it. Calls arrive through the table from Dispatch, whose handlers write callback
 * records, the language file and two numbers into the instance. The class information and library
 * object at the end expose the control through the entry-point macro.
 */
#include "controls/hdstubs/CLensPanelCtrl.h"

#include <atomic>

#include "platform/com/ControlLibrary.h"

namespace tavix::hdstubs {

namespace {
// Shared by all instances in this library; the constructor and destructor keep it in balance.
std::atomic<int> g_live{0};
}

CLensPanelCtrl::CLensPanelCtrl(QWidget* parent) : CNotAvailableArea(parent) {
  setObjectName(QStringLiteral("CLensPanelCtrl"));
  ++g_live;
}
CLensPanelCtrl::~CLensPanelCtrl() { --g_live; }
int CLensPanelCtrl::LiveInstances() { return g_live.load(); }

// The table is static, so it is built on the first call and shared by every instance; handlers
// therefore receive the instance as an argument and must not capture one.
const ui::DispatchTable<CLensPanelCtrl>& CLensPanelCtrl::Dispatch() {
  using C = CLensPanelCtrl;
  using ui::ControlArgs;
  using ui::ControlValue;
  namespace lp = tavix::lenspanel;
  constexpr auto M = &ui::Method<C>;
  const ui::ArgSpec L = ui::kLongArg, T = ui::kTextArg;
  const ui::ArgSpec P = ui::RecordArg<ParmCallbackRecord>(), V = ui::RecordArg<ConfigValueRecord>();
  // Stores the record of a registration in the member.
  auto store = [](auto member) {
    // The member pointer is captured by value because the handler lives on in the static table
    // after this call has returned. One helper serves all the registrations, as the record type R
    // is deduced from the member.
    return [member](C& c, const ControlArgs& a) -> ControlValue {
      using R = std::remove_reference_t<decltype(c.*member)>;
      // A repeated registration overwrites the earlier record.
      c.*member = ui::ArgRecord<R>(a, 0);
      return {};
    };
  };
  // Each row pairs a member id with its name, argument kinds and handler, and the kinds must match
  // what the handler reads. RefreshParm does nothing, and GetWndInterDlg ignores its two numbers
  // and answers 0, as there is no page window to give.
  static const ui::DispatchTable<C> table{
      "HD extended pages stand-in",
      {
          M(lp::kRegisterGetParmBackcall, "RegisterGetParmBackCall", {}, {P}, store(&C::getCallback)),
          M(lp::kRegisterSaveParmBackcall, "RegisterSaveParmBackcall", {}, {P}, store(&C::saveCallback)),
          M(lp::kSetLanguageIniFilePath, "SetLanguageIniFilePath", {}, {T},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetLanguageFile(ui::ArgText(a, 0));
              return {};
            }),
          M(lp::kRefreshParm, "RefreshParm", {}, {}, [](C&, const ControlArgs&) -> ControlValue { return {}; }),
          M(lp::kSetExParam, "SetExParam", {}, {L},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.exParam = ui::ArgLong(a, 0);
              return {};
            }),
          M(lp::kGetWndInterDlg, "GetWndInterDlg", {}, {L, L},
            [](C&, const ControlArgs&) -> ControlValue { return int64_t{0}; }),
          M(lp::kRegisterGetConfigValue, "RegisterGetConfigValue", {}, {V}, store(&C::configValue)),
          M(lp::kRegisterPreview, "RegisterPreview", {}, {ui::RecordArg<lp::PreviewCallbackRecord>()},
            store(&C::preview)),
          M(lp::kRegisterJsonGet, "RegisterJsonGet", {}, {ui::RecordArg<lp::JsonGetCallbackRecord>()},
            store(&C::jsonGet)),
          M(lp::kRegisterJsonSet, "RegisterJsonSet", {}, {ui::RecordArg<lp::JsonSetCallbackRecord>()},
            store(&C::jsonSet)),
          M(lp::kSetHdValue, "SetHdValue", {}, {L},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.hdValue = ui::ArgLong(a, 0);
              return {};
            }),
      }};
  return table;
}

namespace {
using ControlClass = ui::DispatchControlClass<CLensPanelCtrl>;
constexpr TavixClassInfo kInfo{lenspanel::kClassId, lenspanel::kProgId, "Lenspanel Control", kTavixClassControl,
                               0x20191, nullptr, nullptr};
constexpr com::ClassObjectLibrary<ControlClass> kLibrary{kInfo, "HD extended pages stand-in"};
}  // namespace

}  // namespace tavix::hdstubs

// Stands outside the namespaces, so the library object needs its full name. That object has
// internal linkage, which ties this line to the same source file.
TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(tavix::hdstubs::kLibrary)
