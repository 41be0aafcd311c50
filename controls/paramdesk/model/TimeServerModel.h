#pragma once
// The time server and log server page records (page commands 33 and 37) and their rules
// without a window: the zone list, which address field the host edit shows, and the
// number fields' checks. Qt-free, packed, little-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/devproto/ServiceLayouts.h"

namespace tavix::paramdesk::timeserver {

#pragma pack(push, 1)
struct NtpPageRecord {  // page command 33: a header, then configuration 29 unchanged
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t reserved5[3];
  devproto::layout::NtpRecord ntp;
};
#pragma pack(pop)
static_assert(sizeof(NtpPageRecord) == 316);
static_assert(offsetof(NtpPageRecord, ntp) == 8);
using SyslogPageRecord = devproto::layout::SyslogRecord;  // page command 37, unchanged

inline constexpr int kZoneCount = 33;
// The zone of a list position ("GMT+05:45" at 9); empty outside 0..32.
std::string ZoneText(int index);

// What the host edit shows for the record's address kind: the address (limit 32) for
// kind 0, the domain name (limit 64) for kind 1; nullopt for another kind (the edit
// keeps its text and limit).
struct HostShown {
  std::string text;
  int limit = 0;
  bool operator==(const HostShown&) const = default;
};
std::optional<HostShown> ShowHost(const devproto::layout::NtpRecord& record);
// The edit's text into the field of the address kind; another kind changes nothing.
void StoreHost(devproto::layout::NtpRecord& record, std::string_view text);

// The page's operator values, checked before anything is stored.
struct NtpForm {
  bool enable = false;
  std::string host;
  std::string port;      // as typed
  int zone = -1;         // list position; -1 keeps the record's
  std::string interval;  // as typed
};
inline constexpr int kMaxPort = 65535;
enum class Result { Ok, NotAddress, PortNotNumber, PortRange, IntervalNotNumber, IntervalRange };
// True for a text of digits and dots only that is not a whole dotted address ("1.2.3").
bool PartialAddress(std::string_view text);
// The framework's prompt of a refused value.
std::string Message(Result result);
// Stores the form when every number is valid; otherwise the record is untouched. A partial
// address in the address field (kind 0) is refused first.
Result Apply(const NtpForm& form, devproto::layout::NtpRecord& record);


}  // namespace tavix::paramdesk::timeserver
