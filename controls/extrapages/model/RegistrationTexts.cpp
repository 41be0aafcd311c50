/*
 * Converts two kinds of key:value text blocks into packed records and back. Both readers clear the
 * record first and stop at the text's first NUL, so whatever the text does not supply stays zero.
 * The channel address reader searches for its keys in a fixed order, while the identity reader
 * takes line after line and dispatches on the key. Both writers build the complete text and let
 * Block pad it to the fixed size. Channel addresses also keep their raw value, so that untouched
 * ones go back as they came.
 */
#include "controls/extrapages/model/RegistrationTexts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace tavix::extrapages {

namespace {

namespace reg = devproto::registration;

// The text up to its first NUL.
std::string_view TextOf(std::span<const uint8_t> bytes) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  const auto* end = std::find(begin, begin + bytes.size(), '\0');
  return std::string_view(begin, static_cast<size_t>(end - begin));
}

// A decimal number as the C library reads one: blanks, a sign, digits; 0 without digits.
int64_t Decimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stopping at 2^40 keeps the next value * 10 + 9 far inside 64 bits, however many digits
    // follow. Callers narrow the result themselves, so "-1" becomes 65535 in a 16-bit field.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
  }
  return negative ? -value : value;
}

// A value of N bytes or more fills the field without a closing NUL, so such fields must be read
// with FieldText, which stops at N. Callers that need the NUL cut the value first.
template <size_t N>
void CopyText(char (&field)[N], std::string_view value) {
  std::memset(field, 0, N);
  std::memcpy(field, value.data(), std::min(N, value.size()));
}

template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, static_cast<size_t>(std::find(field, field + N, '\0') - field));
}

std::vector<uint8_t> Block(const std::string& text) {
  std::vector<uint8_t> block(reg::kTextBlockSize, 0);
  // Copying at most size - 1 bytes keeps the last byte zero; a longer text loses its end.
  std::memcpy(block.data(), text.data(), std::min(text.size(), block.size() - 1));
  return block;
}

// The first four "&&" parts of a value.
void SplitParts(std::string_view value, char (&parts)[4][16]) {
  for (auto& part : parts) std::memset(part, 0, sizeof part);
  for (int i = 0; i < 4; ++i) {
    const size_t cut = value.find("&&");
    CopyText(parts[i], value.substr(0, std::min(cut, value.size())).substr(0, 15));
    if (cut == std::string_view::npos) break;
    value.remove_prefix(cut + 2);
  }
}

}  // namespace

void ReadChannelIpText(std::span<const uint8_t> bytes, ChannelIpBlock& block) {
  std::memset(&block, 0, sizeof block);
  const std::string_view text = TextOf(bytes);
  size_t from = 0;
  // The value of the key searched from `from`; false when the key is missing or too long.
  auto take = [&](std::string_view key, size_t limit, std::string_view& value) {
    const size_t at = text.find(key, from);
    if (at == std::string_view::npos) return false;
    const size_t start = at + key.size();
    const size_t end = text.find("\r\n", start);
    // A limit of 128 lets at most 127 bytes through, so the value always fits the 255-byte raw
    // field with its NUL.
    if (end == std::string_view::npos || end - start >= limit) return false;
    value = text.substr(start, end - start);
    // Moving past the key is what makes the next "ChannelIP:" search find the following line
    // instead of the same one.
    from = start;
    return true;
  };
  std::string_view value;
  if (!take("Enable:", 64, value)) return;
  block.enable = static_cast<uint32_t>(Decimal(value));
  for (ChannelIpChannel& channel : block.channels) {
    if (!take("ChannelIP:", 128, value)) return;
    CopyText(channel.raw, value);
    SplitParts(value, channel.parts);
  }
  if (!take("SnapPort:", 128, value)) return;
  block.snapPort = static_cast<uint32_t>(Decimal(value));
}

std::vector<uint8_t> WriteChannelIpText(const ChannelIpBlock& block) {
  std::string text = "Enable:" + std::to_string(block.enable) + "\r\n";
  for (const ChannelIpChannel& channel : block.channels) {
    char asRead[4][16];
    SplitParts(FieldText(channel.raw), asRead);
    std::string value;
    // The raw value is split again and compared over all 64 bytes, which works because SplitParts
    // zero-fills every part. An edit must zero-fill its part too, or bytes left behind the NUL
    // count as a change. Unchanged parts send raw, which keeps a fifth part or one longer than 15
    // bytes.
    if (std::memcmp(asRead, channel.parts, sizeof asRead) == 0) {
      value = std::string(FieldText(channel.raw));
    } else {
      for (int i = 0; i < 4; ++i) {
        const std::string_view part = FieldText(channel.parts[i]);
        if (i > 0) value += "&&";
        value += part.empty() ? std::string_view("0.0.0.0") : part;
      }
    }
    text += "ChannelIP:" + value + "\r\n";
  }
  text += "SnapPort:" + std::to_string(block.snapPort) + "\r\n\r\n";
  return Block(text);
}

bool ReadChannelUaText(std::span<const uint8_t> bytes, ChannelUaBlock& block) {
  std::memset(&block, 0, sizeof block);
  std::string_view text = TextOf(bytes);
  if (text.find("\r\n") == std::string_view::npos) return false;
  size_t regs = 0, ids = 0, uas = 0;
  constexpr size_t kChannels = reg::kEntryChannels;
  for (;;) {
    const size_t end = text.find("\r\n");
    if (end == std::string_view::npos) break;  // text after the last line end is ignored
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (line.empty()) break;
    // Only the first colon separates key and value, so a URL keeps the colons of its own.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);
    const auto number = [&] { return Decimal(value); };
    if (key == "Enable") block.enable = static_cast<uint16_t>(number());
    else if (key == "VideoProtocol") block.videoProtocol = static_cast<uint16_t>(number());
    else if (key == "iCompanyId") block.companyId = static_cast<uint16_t>(number());
    else if (key == "Port") block.port = static_cast<uint16_t>(number());
    else if (key == "bDelayEnable") block.delay = static_cast<uint16_t>(number());
    else if (key == "bNMEnable") block.nmEnable = static_cast<uint32_t>(number());
    else if (key == "MainID") CopyText(block.mainId, value);
    else if (key == "Host") CopyText(block.host, value);
    else if (key == "TR69ServeURL") CopyText(block.tr69Url, value.substr(0, 255));
    else if (key == "TR69ServerUserName") CopyText(block.tr69User, value.substr(0, 255));
    else if (key == "TR69ServerPassWord") CopyText(block.tr69Password, value.substr(0, 255));
    else if (key == "bReg") {
      // Each repeated key has its own counter and nothing ties the three lines of a channel
      // together: if one "szDeviceId" line is missing, the later ids each move one channel down.
      // Entries past the last channel are ignored.
      if (regs < kChannels) block.channels[regs++].reg = static_cast<int8_t>(number());
    } else if (key == "szDeviceId") {
      if (ids < kChannels) CopyText(block.channels[ids++].deviceId, value);
    } else if (key == "Deviceua") {
      if (uas < kChannels) CopyText(block.channels[uas++].ua, value);
    } else if (key == "DLProtocol") block.dlProtocol = number() != 0 ? 1 : 0;
    else if (key == "MaxBitRate") block.maxBitRate = static_cast<uint32_t>(number());
    else if (key == "QosCaps") block.qos = static_cast<uint32_t>(number());
    else if (key == "NetInterface") block.netInterface = static_cast<uint32_t>(number());
  }
  return true;
}

std::vector<uint8_t> WriteChannelUaText(const ChannelUaBlock& block) {
  std::string text;
  auto line = [&](std::string_view key, const std::string& value) {
    text.append(key).append(":").append(value).append("\r\n");
  };
  line("Enable", std::to_string(block.enable));
  line("VideoProtocol", std::to_string(block.videoProtocol));
  line("iCompanyId", std::to_string(block.companyId));
  line("Port", std::to_string(block.port));
  line("bDelayEnable", std::to_string(block.delay));
  line("bNMEnable", std::to_string(block.nmEnable));
  line("MainID", std::string(FieldText(block.mainId)));
  line("Host", std::string(FieldText(block.host)));
  line("TR69ServeURL", std::string(FieldText(block.tr69Url)).substr(0, 255));
  line("TR69ServerUserName", std::string(FieldText(block.tr69User)).substr(0, 255));
  line("TR69ServerPassWord", std::string(FieldText(block.tr69Password)).substr(0, 255));
  // All channels are written, empty ones included, because the reader assigns them by position;
  // leaving one out would shift those after it.
  for (const ChannelUaChannel& channel : block.channels) {
    line("bReg", std::to_string(int{channel.reg}));
    line("szDeviceId", std::string(FieldText(channel.deviceId)));
    line("Deviceua", std::string(FieldText(channel.ua)));
  }
  line("DLProtocol", std::to_string(block.dlProtocol != 0 ? 1 : 0));
  // The braces copy the packed field into a temporary, since std::min takes references and a
  // packed member may be misaligned. The limit applies on writing only: 200000 is read as it
  // stands and sent as 102400.
  line("MaxBitRate", std::to_string(std::min(uint32_t{block.maxBitRate}, kMaxBitRate)));
  line("QosCaps", std::to_string(block.qos));
  line("NetInterface", std::to_string(block.netInterface));
  return Block(text);
}

}  // namespace tavix::extrapages
