/*
 * Fills in the ids and layouts of the matrix messages, and assembles the cuStartMatrix body
 * directly in a byte buffer. For that request the order is SetData, BuildForm, EncodeWithForm.
 * BuildForm copies the fields and the task as they stand at that moment, so a later change reaches
 * the wire only after another BuildForm.
 */
#include "net/CFLMatrixOperations.h"

#include <cstring>

#include "net/CFLBodyCodec.h"

namespace tavix::net {
namespace {

const CFLFormLayout kStop{"clientid session matrixId", nullptr, 256, 0, nullptr};
const CFLFormLayout kClose{"clientid output matrixId", nullptr, 256, 0, nullptr};
const CFLXmlLayout kMatrixSessionReply{"session", "session", 0};

}  // namespace

CFLCUMatrixStopRequest::CFLCUMatrixStopRequest() : CFLFormRequest(89, kStop) {}
CFLMatrixStopRequest::CFLMatrixStopRequest() : CFLFormRequest(91, kStop) {}
CFLMatrixCloseBody::CFLMatrixCloseBody(int32_t operationId) : CFLFormRequest(operationId, kClose) {}
CFLCUMatrixStartResponse::CFLCUMatrixStartResponse() : CFLXmlResponse(90, kMatrixSessionReply) {}
CFLMatrixStartResponse::CFLMatrixStartResponse() : CFLXmlResponse(92, kMatrixSessionReply) {}

int CFLMatrixStartBody::Encode() { return PreparedBodyEncode(*this); }

int CFLMatrixStartBody::Decode(const char* text, int length) { return UnparsedDecode(*this, text, length); }

void CFLCUMatrixStartRequest::SetData(int length, const char* text) {
  task_.clear();
  taskLength_ = 0;
  // Null text or a length of zero or less leaves the request without a task.
  if (text == nullptr || length <= 0) return;
  taskLength_ = length;
  task_.assign(text, text + length);
  task_.push_back('\0');
}

int CFLCUMatrixStartRequest::BuildForm() {
  if (taskLength_ != 0 && task_.empty()) return -1;
  // The extra 1024 bytes hold the fields in front of the task, so a 10-byte task gives a 1034-byte
  // form whose unused tail stays zero.
  form_.assign(static_cast<size_t>(taskLength_) + 1024, '\0');
  CFLFieldBinder mask;
  mask.Mask32("output", output);
  const std::string head = "clientid=" + std::to_string(clientid) + "&matrixId=" + std::to_string(matrixId) +
                           "&output=" + FormatFieldValue(mask.Fields()[0]) + "&task=";
  std::memcpy(form_.data(), head.data(), head.size());
  // The copy ends at the first NUL inside the text, although the buffer was sized for the full
  // taskLength_.
  const size_t taskText = task_.empty() ? 0 : strnlen(task_.data(), static_cast<size_t>(taskLength_));
  if (taskText > 0) std::memcpy(form_.data() + head.size(), task_.data(), taskText);
  return 0;
}

int CFLCUMatrixStartRequest::EncodeWithForm() {
  if (form_.empty()) return -1;
  contentType = kContentOctetStream;
  contentLength = GetBodyLength();
  // A form of kMaxBody bytes or more is not copied into the HTTP part, yet contentLength already
  // announces the whole buffer, zero tail included.
  if (GetBodyLength() < HTTPCommon::kMaxBody) SetBody(GetBody(), GetBodyLength());
  return Encode();
}

}  // namespace tavix::net
