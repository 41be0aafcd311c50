#pragma once
// The e-mail page's record and rules without a window: what the mail record shows, the
// checks and byte limits of a store, the SMTP server's typing limit, the health-mail
// interval, and the texts of a mail test's answer. Qt-free; texts are UTF-8 and every byte
// limit is met in whole characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/devproto/NetworkLayouts.h"

namespace tavix::paramdesk::mailpage {

namespace net = devproto::net;

#pragma pack(push, 1)
// Page command 32: a header (byte 4 the device type), then the device's mail record.
struct MailPageRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t reserved5[3];
  net::MailRecord mail;
};
#pragma pack(pop)
static_assert(sizeof(MailPageRecord) == 1390);
static_assert(offsetof(MailPageRecord, mail) == 8);

inline constexpr int32_t kMailCommand = 32;
inline constexpr int32_t kHealthCommand = 25;
inline constexpr int32_t kFunctionListCommand = 4;

inline constexpr size_t kServerBytes = 256;
inline constexpr size_t kTextBytes = 42;
inline constexpr size_t kMaxServerChars = 64;
inline constexpr int kMaxPort = 65500;
inline constexpr int kMaxInterval = 3600;
inline constexpr int kMinHealthMinutes = 30;
inline constexpr int kMaxHealthMinutes = 1440;
inline constexpr int kHealthDelayMs = 500;
inline constexpr const char* kSubjectChars =
    "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ #%.:;?@[]^_'{|}~/\\";

// The controls' values.
struct MailView {
  std::string server, sender, user, password, subject;
  std::string receivers[3];
  std::string port, interval;
  bool enable = false, ssl = false, anonymous = false, attachment = false;
  // Shown as read; never stored.
  std::string server2;
  uint32_t port2 = 0;
};
MailView ShowMail(const net::MailRecord& mail);

enum class Result { Ok, ServerTooLong, PortOutOfRange, IntervalOutOfRange };
// Stores the view, all or nothing: the server at most 64 characters, the port 0..65500,
// the interval 0..3600. The second server and port are left as read.
Result StoreMail(const MailView& view, net::MailRecord& mail);

// The server edit while typing: at most 256 bytes, cut in whole characters.
std::string LimitServer(const std::string& text);
// A text field's edit while typing: at most 42 bytes, cut in whole characters.
std::string LimitText(const std::string& text);
// The subject without the characters it may not hold.
std::string FilterSubject(const std::string& text);
// The health interval held to 30..1440 minutes (a text that is no number: 30).
int ClampHealthMinutes(const std::string& text);

// Health mail is offered when word 1 of the function list has bit 2.
bool HealthMailOffered(const uint8_t* functionList, size_t size);

// The answer of a mail test: the text and caption of its box.
struct TestAnswer {
  const char* text;
  const char* caption;
};
TestAnswer TestAnswerOf(bool read, uint32_t result);

}  // namespace tavix::paramdesk::mailpage
