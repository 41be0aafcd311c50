#pragma once
// The version page's rows without a window: subject (a translation key) and information
// for each row the device's identity record gives. Qt-free.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk::version {

struct Row {
  std::string subject;
  std::string information;
  bool translate;  // the information is a text to translate
  bool operator==(const Row&) const = default;
};

// infrared: the four words of the infrared record when its rows are shown, else null.
std::vector<Row> Rows(const VersionPageRecord& record, const uint32_t* infrared, bool nve);
// "a", or "a/b" when b is 0 or more; negative a shows as 0.
std::string Numbers(int a, int b);
// "<version>,Build:<year>-<month>-<day>".
std::string SoftwareText(const VersionInfoRecord& info);

}  // namespace tavix::paramdesk::version
