#pragma once
// The rules of the network function pages without a window: the address filter's two
// lists (configuration 37) and the phone number lists of the event message page (40, 41,
// 42) as they come from a record and go back into one. Bytes the pages do not name go back
// as read.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/NetFunctionRecords.h"

namespace tavix::extrapages {

namespace filterlist {

using Record = devproto::netfunc::IpFilterRecord;
inline constexpr int kMaxRows = devproto::netfunc::kFilterAddresses;

enum class List { None, Black, White };

// The stored addresses of a list, up to its count (held to 0..200), in stored order.
std::vector<std::string> White(const Record& record);
std::vector<std::string> Black(const Record& record);
// The stored list holding the address, compared as a 16-byte NUL-padded text; black first.
List FindStored(const Record& record, const std::string& address);

struct Screen {
  bool enable = false;
  int mode = 0;  // 0 white list, 1 black list
  std::vector<std::string> white;
  std::vector<std::string> black;
};
// Rebuilds the record from the screen: enable, mode, both lists with their counts and the
// 32 bytes after each list zeroed. False when an enabled white-list filter has no address
// (the record is rebuilt all the same).
bool Collect(const Screen& screen, Record& record);

}  // namespace filterlist

namespace phonelist {

inline constexpr int kMaxRows = devproto::netfunc::kPhoneNumbers;
inline constexpr size_t kMaxTextBytes = devproto::netfunc::kPhoneText - 1;
using Slots = char[devproto::netfunc::kPhoneNumbers][devproto::netfunc::kPhoneText];

// The rows a stored list shows: each slot whose first or second byte is set, inserted at
// the slot's index (past the end: appended), so a gap moves later slots up.
std::vector<std::string> Rows(const Slots& stored);
// Zeroes every slot and copies rows 0..99 in, each cut to 31 bytes at whole characters.
void Store(const std::vector<std::string>& rows, Slots& stored);
// An entry as the list takes it: cut to 31 bytes at whole characters.
std::string Entry(const std::string& text);

}  // namespace phonelist

}  // namespace tavix::extrapages
