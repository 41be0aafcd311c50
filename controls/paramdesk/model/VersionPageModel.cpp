/*
 * Turns a device's version record into the ordered rows of a table. Rows builds the list and adds
 * optional rows in between, while Numbers and SoftwareText format the values.
 */
#include "controls/paramdesk/model/VersionPageModel.h"

#include <cstring>

namespace tavix::paramdesk::version {

namespace {

template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

std::string Numbers(int a, int b) {
  std::string text = std::to_string(a < 0 ? 0 : a);
  // A negative b marks a value with no second half: Numbers(4, 2) gives "4/2" and Numbers(4, -1)
  // gives "4".
  if (b >= 0) text += "/" + std::to_string(b);
  return text;
}

std::string SoftwareText(const VersionInfoRecord& info) {
  // The year sits in the high 16 bits, the month and day in the two low bytes. Nothing is padded,
  // so low bytes 0x0305 print as 3-5.
  return Text(info.softwareVersion) + ",Build:" + std::to_string(info.buildDate >> 16) + "-" +
         std::to_string((info.buildDate >> 8) & 0xFF) + "-" + std::to_string(info.buildDate & 0xFF);
}

std::vector<Row> Rows(const VersionPageRecord& r, const uint32_t* infrared, bool nve) {
  const std::string type = Text(r.deviceTypeText);
  std::vector<Row> rows = {
      {"Serial No.", Text(r.serialNumber), true},
      {"Device Type", type.empty() ? "NONE" : type, true},
      {"VideoNo. I/O", Numbers(r.videoInCount, r.videoOutCount), false},
      {"AudioNo. I/O", Numbers(r.audioInCount, r.audioOutCount), false},
      {"AlarmNo. I/O", Numbers(r.alarmInCount, r.alarmOutCount), false},
  };
  // Words 1 to 3 are read here, so a non-null pointer must reach at least four words; word 0 is
  // not shown.
  if (infrared) {
    rows.push_back({"InfraredNo. I/O", Numbers(static_cast<int>(infrared[1]), static_cast<int>(infrared[2])), false});
    rows.push_back({"WIRemoteNo.", Numbers(static_cast<int>(infrared[3]), -1), false});
  }
  rows.push_back({"NetPort No.", Numbers(r.netPortCount, -1), false});
  rows.push_back({"RS232 No.", Numbers(r.rs232Count, -1), false});
  if (nve) rows.push_back({"ParallelPort No.", Numbers(r.parallelPortCount, -1), false});
  rows.push_back({"Software Version", SoftwareText(r.versionInfo), false});
  return rows;
}

}  // namespace tavix::paramdesk::version
