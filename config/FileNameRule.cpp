/*
 * Turns a naming rule into a bare file name. ExpandFileNameRule substitutes the tokens and passes
 * the result to CleanFileName, which calls SanitizeFileName first and then trims leading dots and
 * length, so the caller's texts go through the same cleaning as the rule itself. The functions
 * share no state.
 */
#include "config/FileNameRule.h"

#include <array>
#include <utility>

#include "ui/base/TextConvert.h"

namespace tavix {

namespace {

// Pads on the left and never cuts: 7 at width 2 gives 07, while 123 stays 123.
std::string ZeroFilled(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Takes an unsigned char because a signed one would make UTF-8 bytes from 0x80 up negative, hence
// below 0x20 and dropped.
bool IsForbidden(unsigned char c) {
  switch (c) {
    case '\\': case '/': case ';': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return c < 0x20 || c == 0x7F;
  }
}

}  // namespace

std::string ExpandFileNameRule(std::string_view rule, std::string_view deviceIdText, std::string_view channelText,
                               std::string_view deviceName, std::string_view channelName,
                               std::string_view recordTypeText, time_t time, std::string_view alarmInfoText) {
  struct tm local {};
  localtime_r(&time, &local);
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  // Each token includes its closing brace, so {M} cannot match the front of {M2} and the order of
  // the table does not matter.
  const std::array<std::pair<std::string_view, std::string>, 18> tokens = {{
      {"{Y4}", ZeroFilled(year, 4)},
      {"{Y2}", ZeroFilled(((year % 100) + 100) % 100, 2)},
      {"{M}", std::to_string(month)},
      {"{M2}", ZeroFilled(month, 2)},
      {"{D}", std::to_string(local.tm_mday)},
      {"{D2}", ZeroFilled(local.tm_mday, 2)},
      {"{H}", std::to_string(local.tm_hour)},
      {"{H2}", ZeroFilled(local.tm_hour, 2)},
      {"{m}", std::to_string(local.tm_min)},
      {"{m2}", ZeroFilled(local.tm_min, 2)},
      {"{S}", std::to_string(local.tm_sec)},
      {"{S2}", ZeroFilled(local.tm_sec, 2)},
      {"{DEVID}", std::string(deviceIdText)},
      {"{DEVNM}", std::string(deviceName)},
      {"{CHNIDX}", std::string(channelText)},
      {"{CHNNM}", std::string(channelName)},
      {"{RECTYPE}", std::string(recordTypeText)},
      {"{ALARMINFO}", std::string(alarmInfoText)},
  }};
  std::string out;
  size_t pos = 0;
  while (pos < rule.size()) {
    bool replaced = false;
    if (rule[pos] == '{') {
      for (const auto& [token, value] : tokens) {
        if (rule.substr(pos, token.size()) == token) {
          out += value;
          pos += token.size();
          replaced = true;
          break;
        }
      }
    }
    // An unknown token is copied one character at a time, so a known one inside it still expands:
    // on the 5th, {X{D}} becomes {X5}.
    if (!replaced) out += rule[pos++];
  }
  return CleanFileName(out);
}

std::string SanitizeFileName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!IsForbidden(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

std::string CleanFileName(std::string_view text) {
  std::string name = SanitizeFileName(text);
  // Dots are trimmed after the forbidden characters are gone, since removing those can expose new
  // leading dots: "?..a" becomes "..a" and then "a".
  size_t dots = name.find_first_not_of('.');
  name.erase(0, dots == std::string::npos ? name.size() : dots);
  if (name.size() <= kMaxRuleFileNameBytes) return name;
  std::string extension;
  size_t dot = name.rfind('.');
  // The 16 bytes include the dot. A 300-byte name ending in .jpg keeps those 4 bytes, and its stem
  // is cut to at most 236.
  if (dot != std::string::npos && name.size() - dot <= 16) extension = name.substr(dot);
  std::string stem = Utf8TruncateBytes(std::string_view(name).substr(0, name.size() - extension.size()),
                                       kMaxRuleFileNameBytes - extension.size());
  return stem + extension;
}

std::string WideToUtf8(std::string_view path) {
  if (path.size() > kMaxDatabasePathBytes) return {};
  return std::string(path);
}

}  // namespace tavix
