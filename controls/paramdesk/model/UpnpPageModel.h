#pragma once
// The UPnP page's mapping table and its rules without a window: at most 10 mappings, one
// external port a protocol, deleting exactly the chosen rows, and the record the page
// saves. The record is the "UPNP" layout of the named texts. Qt-free.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/webjson/WebJsonRecords.h"

namespace tavix::paramdesk::upnp {

using UpnpRecord = webjson::records::UpnpRecord;  // page command 36
using UpnpEntry = webjson::records::UpnpEntry;
inline constexpr int kMaxMappings = 10;
// The service name: 30 bytes of UTF-8.
inline constexpr int kNameBytes = 30;

enum class Result { Ok, TooMany, NoSelection, InputError, PortInUse };
std::string Message(Result result);
// "Mapped_Success" for a non-zero status, else "Searching" (both to be translated).
std::string StatusText(const UpnpRecord& record);
// The entries a record counts, held to 0..10.
int EntryCount(const UpnpRecord& record);

// What the mapping dialog holds: the protocol -1 (none chosen), 0 TCP or 1 UDP; the ports
// as typed.
struct MappingForm {
  std::string name;
  int protocol = -1;
  std::string internalPort;
  std::string externalPort;
};

class MappingTable {
 public:
  // The record's first EntryCount entries.
  void Load(const UpnpRecord& record);
  const std::vector<UpnpEntry>& Entries() const { return entries_; }
  int Size() const { return static_cast<int>(entries_.size()); }
  // Whether another mapping may be added.
  Result CanAdd() const;
  // Checks the dialog's values: every field given, the ports 0..65535, and no other
  // mapping (the edited row aside; -1 when adding) with the protocol and external port.
  // On Ok fills the entry (mapping on, the name cut to kNameBytes).
  Result Check(const MappingForm& form, int editing, UpnpEntry* entry) const;
  Result Add(const UpnpEntry& entry);
  // Overwrites a row's name, protocol and ports; false outside the table.
  bool Edit(int row, const UpnpEntry& entry);
  // Removes exactly the rows given (indices of the table); NoSelection for none.
  Result Delete(const std::vector<int>& rows);
  // A row's tick box: its mapping on or off.
  bool SetOn(int row, bool on);
  // The record to save: the box (kept also with no mapping), the count and the entries,
  // the slots past them cleared; the status and addresses the device reported go back as
  // they were read.
  UpnpRecord Build(bool enable, const UpnpRecord& read) const;

 private:
  std::vector<UpnpEntry> entries_;
};

// A row's column texts: name, protocol, internal port, external port.
std::string EntryText(const char* field, size_t width);

}  // namespace tavix::paramdesk::upnp
