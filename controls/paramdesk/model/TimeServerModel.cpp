/*
 * Checks the time server page's typed values and moves them between the form and the NTP record.
 * Apply is the entry point for saving: it runs PartialAddress and Number over the form first, and
 * only then writes, using StoreHost for the host text. ShowHost is the reading side and picks its
 * field by the same addressKind as StoreHost, so the two must stay in step.
 */
#include "controls/paramdesk/model/TimeServerModel.h"

#include <algorithm>
#include <charconv>

#include "controls/paramdesk/model/DdnsPageModel.h"

namespace tavix::paramdesk::timeserver {

namespace {

constexpr const char* kZones[kZoneCount] = {
    "GMT+00:00", "GMT+01:00", "GMT+02:00", "GMT+03:00", "GMT+03:30", "GMT+04:00", "GMT+04:30",
    "GMT+05:00", "GMT+05:30", "GMT+05:45", "GMT+06:00", "GMT+06:30", "GMT+07:00", "GMT+08:00",
    "GMT+09:00", "GMT+09:30", "GMT+10:00", "GMT+11:00", "GMT+12:00", "GMT+13:00", "GMT-01:00",
    "GMT-02:00", "GMT-03:00", "GMT-03:30", "GMT-04:00", "GMT-05:00", "GMT-06:00", "GMT-07:00",
    "GMT-08:00", "GMT-09:00", "GMT-10:00", "GMT-11:00", "GMT-12:00",
};

// A decimal number with blanks around it; nullopt for anything else.
std::optional<long long> Number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Twelve characters always fit a long long, so the conversion cannot overflow; longer text
  // counts as no number, even if it is only leading zeros.
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end must be checked too: "80x"
  // would otherwise pass as 80. A minus sign is accepted, which is why Apply also tests for values
  // below 0.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string ZoneText(int index) { return index >= 0 && index < kZoneCount ? kZones[index] : std::string(); }

std::optional<HostShown> ShowHost(const devproto::layout::NtpRecord& record) {
  if (record.addressKind == 0) return HostShown{ddns::FieldText(record.serverIp), 32};
  if (record.addressKind == 1) return HostShown{ddns::FieldText(record.serverDomain), 64};
  return std::nullopt;
}

void StoreHost(devproto::layout::NtpRecord& record, std::string_view text) {
  if (record.addressKind == 0) ddns::PutText(record.serverIp, text);
  if (record.addressKind == 1) ddns::PutText(record.serverDomain, text);
}

bool PartialAddress(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Blank text is not partial, so Apply does not refuse an empty host.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c != '.' && (c < '0' || c > '9')) return false;  // a host name, not an address
  }
  int fields = 0;
  // The <= lets the loop run once more after a trailing dot: "1.2.3." yields an empty fourth field
  // and is reported as partial.
  for (size_t start = 0; start <= text.size(); ++fields) {
    // Without a further dot, find returns npos; min turns that into the end of the text, and start
    // then moves past it and ends the loop.
    const size_t end = std::min(text.find('.', start), text.size());
    const std::string_view field = text.substr(start, end - start);
    if (field.empty() || field.size() > 3 || !Number(field) || *Number(field) > 255) return true;
    start = end + 1;
  }
  return fields != 4;
}

std::string Message(Result result) {
  switch (result) {
    case Result::Ok: return {};
    case Result::NotAddress: return "Please enter a valid IP address.";
    case Result::PortNotNumber:
    case Result::IntervalNotNumber: return "Please enter an integer.";
    case Result::PortRange:
    case Result::IntervalRange: return "Please enter an integer between 0 and 65535.";
  }
  return {};
}

Result Apply(const NtpForm& form, devproto::layout::NtpRecord& record) {
  // Only the address field gets this check; with kind 1 a host such as "1.2.3" is stored as a
  // name.
  if (record.addressKind == 0 && PartialAddress(form.host)) return Result::NotAddress;
  const auto port = Number(form.port);
  if (!port) return Result::PortNotNumber;
  if (*port < 0 || *port > kMaxPort) return Result::PortRange;
  const auto interval = Number(form.interval);
  if (!interval) return Result::IntervalNotNumber;
  if (*interval < 0 || *interval > 65535) return Result::IntervalRange;
  // Writing starts here. Keep new checks above this line, or a refusal could leave the record half
  // changed.
  record.enable = form.enable ? 1 : 0;
  StoreHost(record, form.host);
  record.port = static_cast<int32_t>(*port);
  // A zone outside the list is no error: the record keeps its own and the result is still Ok.
  if (form.zone >= 0 && form.zone < kZoneCount) record.timeZone = form.zone;
  record.intervalMinutes = static_cast<int32_t>(*interval);
  return Result::Ok;
}

}  // namespace tavix::paramdesk::timeserver
