/*
 * Moves mail settings between the device's fixed-size record and the text and flags of the page's
 * controls. ShowMail cuts each text to its byte limit, and StoreMail checks the server and both
 * numbers before it writes the record. The small helpers apply the same limits to single fields,
 * and the rest reads a capability bit and words the result of a mail test.
 */
#include "controls/paramdesk/model/EmailPageModel.h"

#include <cstring>

#include "controls/paramdesk/model/NetworkPageModel.h"
#include "ui/base/TextConvert.h"

namespace tavix::paramdesk::mailpage {

namespace {

using netpage::PutText;

template <size_t N>
std::string FieldText(const char (&field)[N], size_t cut) {
  return Utf8TruncateBytes(netpage::FieldText(field), cut);
}

// A decimal number of at most `digits` digits; false for anything else.
bool ParseNumber(const std::string& text, int& value) {
  // Nine digits at most keep the sum below within an int. Leading zeros count as digits, and value
  // is left alone on failure.
  if (text.empty() || text.size() > 9) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  value = n;
  return true;
}

}  // namespace

MailView ShowMail(const net::MailRecord& m) {
  MailView v;
  v.server = FieldText(m.server, kServerBytes);
  v.sender = FieldText(m.sender, kTextBytes);
  v.user = FieldText(m.user, kTextBytes);
  v.password = FieldText(m.password, kTextBytes);
  for (int i = 0; i < 3; ++i) v.receivers[i] = FieldText(m.receivers[i], kTextBytes);
  v.subject = FieldText(m.subject, kTextBytes);
  v.port = std::to_string(m.port);
  v.interval = std::to_string(m.intervalSec);
  v.enable = m.enable != 0;
  v.ssl = m.ssl != 0;
  v.anonymous = m.anonymous != 0;
  v.attachment = m.attachment != 0;
  v.server2 = FieldText(m.server2, sizeof m.server2);
  v.port2 = m.port2;
  return v;
}

// The three checks come before the first write, so a refused view leaves the record as it was.
Result StoreMail(const MailView& v, net::MailRecord& m) {
  if (Utf8Length(v.server) > kMaxServerChars) return Result::ServerTooLong;
  int port = 0, interval = 0;
  // ParseNumber takes no sign, so only the upper bound needs a test, and that bound fits the
  // 16-bit field.
  if (!ParseNumber(v.port, port) || port > kMaxPort) return Result::PortOutOfRange;
  if (!ParseNumber(v.interval, interval) || interval > kMaxInterval) return Result::IntervalOutOfRange;
  m.enable = v.enable ? 1 : 0;
  m.ssl = v.ssl ? 1 : 0;
  m.anonymous = v.anonymous ? 1 : 0;
  m.attachment = v.attachment ? 1 : 0;
  m.port = static_cast<uint16_t>(port);
  m.intervalSec = static_cast<uint16_t>(interval);
  PutText(m.server, v.server, kServerBytes);
  PutText(m.sender, v.sender, kTextBytes);
  PutText(m.user, v.user, kTextBytes);
  PutText(m.password, v.password, kTextBytes);
  for (int i = 0; i < 3; ++i) PutText(m.receivers[i], v.receivers[i], kTextBytes);
  PutText(m.subject, FilterSubject(v.subject), kTextBytes);
  return Result::Ok;
}

std::string LimitServer(const std::string& text) { return Utf8TruncateBytes(text, kServerBytes); }
std::string LimitText(const std::string& text) { return Utf8TruncateBytes(text, kTextBytes); }

// strchr also finds the terminating zero of its list, hence the separate test for '\0'. The list
// is plain ASCII, so a multi-byte UTF-8 character loses all its bytes and leaves no fragment.
std::string FilterSubject(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (c != '\0' && std::strchr(kSubjectChars, c)) kept += c;
  return kept;
}

int ClampHealthMinutes(const std::string& text) {
  int minutes = 0;
  // An empty text or "45m" gives 30, as does "5"; "2000" gives 1440.
  if (!ParseNumber(text, minutes) || minutes < kMinHealthMinutes) return kMinHealthMinutes;
  return minutes > kMaxHealthMinutes ? kMaxHealthMinutes : minutes;
}

bool HealthMailOffered(const uint8_t* functionList, size_t size) {
  if (!functionList || size < 8) return false;
  uint32_t word = 0;
  // Word 1 is bytes 4 to 7, hence the minimum size of 8. Copying it avoids an unaligned read,
  // since the list is a plain byte pointer.
  std::memcpy(&word, functionList + 4, sizeof word);
  return (word & 4u) != 0;
}

// The result counts only when the answer was read; then 1 means failure and any other value
// success.
TestAnswer TestAnswerOf(bool read, uint32_t result) {
  if (!read) return {"operation failed!", "Tip"};
  if (result == 1) return {"test failed!", "Info"};
  return {"test succeed!", "Info"};
}

}  // namespace tavix::paramdesk::mailpage
