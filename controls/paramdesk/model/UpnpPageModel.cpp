/*
 * Holds the UPnP mappings being edited and turns them back into a record to save. Load replaces
 * the table from a record, Check validates the dialog's text and fills an entry, Add or Edit puts
 * that entry into the table, and Build writes the rows out. Add and Edit do not look for port
 * conflicts themselves, so Check has to run first, against the same table contents. Rows are
 * addressed by position, so a Delete shifts the rows behind it.
 */
#include "controls/paramdesk/model/UpnpPageModel.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <set>

#include "controls/paramdesk/model/DdnsPageModel.h"

namespace tavix::paramdesk::upnp {

namespace {

std::optional<uint32_t> Port(std::string_view text) {
  // Five digits at most keep the value within 32 bits; the 65535 test below then refuses numbers
  // such as 70000. Blanks and signs are refused as well, since from_chars skips neither for an
  // unsigned value.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return value;
}

const char* ProtocolText(int protocol) { return protocol == 1 ? "UDP" : "TCP"; }

}  // namespace

std::string Message(Result result) {
  switch (result) {
    case Result::Ok: return {};
    case Result::TooMany: return "the number of records must be less than 10";
    case Result::NoSelection: return "please select a record at least!";
    case Result::InputError: return "input error!";
    case Result::PortInUse: return "the external port is being used!";
  }
  return {};
}

std::string StatusText(const UpnpRecord& record) { return record.status != 0 ? "Mapped_Success" : "Searching"; }

// The minimum is taken while the count is still unsigned. Cast first, 0xFFFFFFFF would become -1
// instead of being held to 10.
int EntryCount(const UpnpRecord& record) { return static_cast<int>(std::min<uint32_t>(record.entryCount, kMaxMappings)); }

std::string EntryText(const char* field, size_t width) { return ddns::FieldText(field, width); }

void MappingTable::Load(const UpnpRecord& record) {
  entries_.assign(record.entries, record.entries + EntryCount(record));
}

Result MappingTable::CanAdd() const { return Size() >= kMaxMappings ? Result::TooMany : Result::Ok; }

Result MappingTable::Check(const MappingForm& form, int editing, UpnpEntry* entry) const {
  if (form.name.empty() || form.protocol < 0 || form.internalPort.empty() || form.externalPort.empty())
    return Result::InputError;
  const auto internal = Port(form.internalPort), external = Port(form.externalPort);
  if (!internal || !external) return Result::InputError;
  const char* protocol = ProtocolText(form.protocol);
  for (int i = 0; i < Size(); ++i) {
    // The edited row would otherwise conflict with itself whenever its protocol and external port
    // stay the same.
    if (i == editing) continue;
    const UpnpEntry& other = entries_[static_cast<size_t>(i)];
    // Both parts must match: TCP 80 and UDP 80 can exist side by side. Internal ports are not
    // compared, so several mappings may share one.
    if (EntryText(other.protocol, sizeof other.protocol) == protocol && other.externalPort == *external)
      return Result::PortInUse;
  }
  // A null entry asks for the check alone. On a refusal the caller's entry is left as it was.
  if (entry) {
    *entry = UpnpEntry{};
    entry->enable = 1;
    ddns::PutText(entry->serviceName, static_cast<size_t>(kNameBytes) + 1, form.name);  // the rest stays zero
    ddns::PutText(entry->protocol, protocol);
    entry->internalPort = *internal;
    entry->externalPort = *external;
  }
  return Result::Ok;
}

Result MappingTable::Add(const UpnpEntry& entry) {
  if (CanAdd() != Result::Ok) return Result::TooMany;
  entries_.push_back(entry);
  return Result::Ok;
}

bool MappingTable::Edit(int row, const UpnpEntry& entry) {
  if (row < 0 || row >= Size()) return false;
  UpnpEntry& e = entries_[static_cast<size_t>(row)];
  // Fields are copied one by one to leave enable alone: Check sets it to 1, so copying the whole
  // entry would switch on a mapping the operator had turned off.
  std::memcpy(e.serviceName, entry.serviceName, sizeof e.serviceName);
  std::memcpy(e.protocol, entry.protocol, sizeof e.protocol);
  e.internalPort = entry.internalPort;
  e.externalPort = entry.externalPort;
  return true;
}

Result MappingTable::Delete(const std::vector<int>& rows) {
  // The set drops repeated rows and sorts the rest, which the erase loop relies on.
  std::set<int> chosen;
  for (int row : rows)
    if (row >= 0 && row < Size()) chosen.insert(row);
  if (chosen.empty()) return Result::NoSelection;
  // Erases from the highest row down so the remaining indices stay valid. For rows 1 and 3,
  // removing 1 first would move row 3 to position 2.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) entries_.erase(entries_.begin() + *it);
  return Result::Ok;
}

bool MappingTable::SetOn(int row, bool on) {
  if (row < 0 || row >= Size()) return false;
  entries_[static_cast<size_t>(row)].enable = on ? 1 : 0;
  return true;
}

UpnpRecord MappingTable::Build(bool enable, const UpnpRecord& read) const {
  // Starts from zeros, so slots past the count carry nothing over from the record that was read.
  UpnpRecord record{};
  record.status = read.status;
  std::memcpy(record.internalAddress, read.internalAddress, sizeof record.internalAddress);
  std::memcpy(record.externalAddress, read.externalAddress, sizeof record.externalAddress);
  record.enable = enable ? 1 : 0;
  const int n = std::min(Size(), kMaxMappings);
  record.entryCount = static_cast<uint32_t>(n);
  std::copy(entries_.begin(), entries_.begin() + n, record.entries);
  return record;
}

}  // namespace tavix::paramdesk::upnp
