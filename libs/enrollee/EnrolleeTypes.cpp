/*
 * Turns the plug-in's device records into checked member configurations and compares device ids.
 * ReadMemberConfig copies the fixed text fields into strings first and checks those copies, so the
 * configuration does not point back into the record.
 */
#include "libs/enrollee/internal/EnrolleeTypes.h"

#include <cstring>

namespace tavix::enrollee {

namespace {
// The text of a fixed field up to its first NUL (or its end).
std::string FieldText(const char* field, size_t capacity) {
  // The search stops at the field's end, so a text that fills the field without a NUL is taken
  // whole and never runs into the next field.
  const void* end = std::memchr(field, 0, capacity);
  return std::string(field, end ? static_cast<const char*>(end) - field : capacity);
}
}  // namespace

bool ReadMemberConfig(const PluginDeviceRecord& record, MemberConfig& config, std::string& why) {
  config.deviceId = FieldText(record.deviceId, sizeof record.deviceId);
  config.user = FieldText(record.userName, sizeof record.userName);
  config.password = FieldText(record.password, sizeof record.password);
  config.channels = record.memberChannels;
  config.streamOption = record.streamOption;
  // The configuration is already filled here, so after false it holds the rejected values. The
  // first failing check sets the reason; success leaves it untouched.
  if (config.deviceId.empty() || config.deviceId.size() > kMaxDeviceIdBytes) {
    why = "device id must have 1 to 127 bytes";
  } else if (config.user.size() > kMaxCredentialBytes || config.password.size() > kMaxCredentialBytes) {
    why = "user name or password longer than 31 bytes";
  } else if (config.channels < 0 || config.channels > kMaxMemberChannels) {
    why = "channel count " + std::to_string(config.channels) + " outside 0..39";
  } else {
    return true;
  }
  return false;
}

// Folds ASCII letters only, independent of the locale: "Cam1" equals "cAM1", but bytes above 127
// must match exactly.
bool SameDeviceId(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace tavix::enrollee
