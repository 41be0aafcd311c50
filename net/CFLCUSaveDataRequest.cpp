#include "net/CFLCUSaveDataRequest.h"

#include <cstring>

#include "net/CFLBodyCodec.h"
#include "net/HttpText.h"

namespace tavix::net {

CFLCUSaveDataRequest::CFLCUSaveDataRequest() : CFLMessageRequest(kOperation) {}

void CFLCUSaveDataRequest::SetData(int length, const char* data) {
  data_.clear();
  dataLength_ = 0;
  if (data == nullptr || length <= 0) return;
  dataLength_ = length;
  data_.assign(data, data + length);
  data_.push_back('\0');
}

int CFLCUSaveDataRequest::BuildForm() {
  if (dataLength_ != 0 && data_.empty()) return -1;
  form_.assign(static_cast<size_t>(dataLength_) + kFormSpare, '\0');
  const std::string name = CutText(filename, 255);
  std::string text = "clientid=" + std::to_string(clientid) + "&filename=" + name +
                     "&count=" + std::to_string(static_cast<uint32_t>(dataLength_)) + "&data=";
  // The data goes in as a text: it ends at its first NUL.
  const size_t dataText = data_.empty() ? 0 : strnlen(data_.data(), static_cast<size_t>(dataLength_));
  std::memcpy(form_.data(), text.data(), text.size());
  if (dataText > 0) std::memcpy(form_.data() + text.size(), data_.data(), dataText);
  return 0;
}

int CFLCUSaveDataRequest::EncodeWithForm() {
  if (form_.empty()) return -1;
  contentType = kContentOctetStream;
  contentLength = GetBodyLength();
  if (GetBodyLength() < HTTPCommon::kMaxBody) SetBody(GetBody(), GetBodyLength());
  return Encode();
}

int CFLCUSaveDataRequest::Encode() { return PreparedBodyEncode(*this); }

int CFLCUSaveDataRequest::Decode(const char* text, int length) { return UnparsedDecode(*this, text, length); }

int CFLCUSaveDataRequest::ParseForm(std::string_view body, CFLSaveDataForm& out) {
  auto takePair = [&](std::string_view key, std::string_view& value) {
    const std::string prefix = std::string(key) + "=";
    if (body.substr(0, prefix.size()) != prefix) return false;
    body.remove_prefix(prefix.size());
    const size_t amp = body.find('&');
    if (amp == std::string_view::npos) return false;
    value = body.substr(0, amp);
    body.remove_prefix(amp + 1);
    return true;
  };
  std::string_view clientid, filename, count;
  if (!takePair("clientid", clientid) || !takePair("filename", filename) || !takePair("count", count)) return -1;
  if (body.substr(0, 5) != "data=") return -1;
  body.remove_prefix(5);
  for (char c : count) {
    if (c < '0' || c > '9') return -1;
  }
  if (count.empty() || count.size() > 10) return -1;
  const uint64_t n = std::stoull(std::string(count));
  if (n > body.size()) return -1;
  out.clientid = ParseUnsigned32(clientid);
  out.filename = CutText(filename, 255);
  out.count = static_cast<uint32_t>(n);
  out.data = std::string(body.substr(0, static_cast<size_t>(n)));
  return 0;
}

}  // namespace tavix::net
