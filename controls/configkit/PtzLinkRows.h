#pragma once
// The rules of the PTZ-link dialog without Qt: which actions a row offers, and what a row
// of the dialog writes back into its link on OK.
#include <cstdint>
#include <functional>
#include <vector>

namespace tavix::configkit::ptzlink {

// One row of a link table as the records hold it: two 32-bit values.
struct Link {
  int32_t type = 0;
  int32_t number = 0;
};
enum Action : int32_t { kNever = 0, kPreset = 1, kAutoTour = 2, kPattern = 3 };
constexpr int kMaxNumber = 255;

// The actions a row lists, in order: those whose switch is on; restricted leaves out auto
// tour and pattern.
struct Offer {
  Action action;
  const char* key;   // the host switch of the entry
  const char* text;  // its English text
};
std::vector<Offer> OfferedActions(const std::function<bool(const char* key)>& switchOn, bool restricted);

// What a row shows and what the operator left in it.
struct Row {
  bool changed = false;  // the operator touched the row's list or number
  bool hasType = false;  // an entry is selected
  int32_t type = 0;
  bool numberValid = false;
  int number = 0;
};
// A number that cannot be read: kept, or stored as 0.
enum class BadNumber { Keep, Zero };
// A row the operator did not touch keeps its stored link; otherwise the selected action
// and the number (held to 0..255) are stored.
void StoreRow(Link& link, const Row& row, BadNumber badNumber);

// The number a row shows: held to 0..255 when clamp is set.
int ShownNumber(const Link& link, bool clamp);

// The link table of a record: rows of two native 32-bit values from at.
std::vector<Link> ReadTable(const uint8_t* at, int rows);
void WriteTable(uint8_t* at, const std::vector<Link>& links);

}  // namespace tavix::configkit::ptzlink
