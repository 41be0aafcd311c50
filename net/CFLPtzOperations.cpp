/*
 * Describes the bodies of the camera control, preset point and cruise messages, and codes two
 * replies by hand. Most classes only join an operation id to a layout, and the shared base classes
 * do the rest. The query-point reply carries an array of fixed-size binary records, while the
 * load-cruise reply carries one xml form field. In both, Decode first takes in the whole message
 * and then unpacks the body from the HTTP part.
 */
#include "net/CFLPtzOperations.h"

#include <cstring>

#include "net/CFLBodyCodec.h"

namespace tavix::net {
namespace {

const CFLFormLayout kCUPtz{"direct step clientid channelno id", nullptr, 128, 0, nullptr};
const CFLFormLayout kPtz{"direct step id", nullptr, 128, 0, nullptr};
const CFLFormLayout kQueryPoint{"clientid channelno cameraid devid", nullptr, 512, 0, nullptr};
const CFLFormLayout kCameraOperation{"clientid operation id cameraid channelno type", nullptr, 128, 0, nullptr};
const CFLFormLayout kLoadCruise{"clientid channelno devid cameraid", nullptr, 512, 0, nullptr};
const CFLFormLayout kSaveCruise{"clientid channelno devid xml cameraid", nullptr, 7296, 0, nullptr};
const CFLFormLayout kPoint{"channelno type point clientid devid filename", nullptr, 192, kFormUrlQuery, nullptr};
const CFLFormLayout kSit{"clientid pointX pointY pointZ channelno devid cameraid", nullptr, 512, 0, nullptr};
const CFLFormLayout kArrange{"clientid channelno command timelen id", nullptr, 128, 0, "command"};
const CFLFormLayout kNotify{"msgtype level channelno id clientname", nullptr, 128, 0, "msgtype"};
const CFLFormLayout kControlOut{"id channelno clientid command", nullptr, 128, 0, nullptr};

const CFLXmlLayout kPtzClientLevelReply{"clientname level useless", "clientname? level? useless", 0};
const CFLXmlLayout kArrangeReply{"level clientname", "level clientname", 0};

}  // namespace

CFLCUPtzRequest::CFLCUPtzRequest() : CFLFormRequest(65, kCUPtz) {}
CFLPtzRequest::CFLPtzRequest() : CFLFormRequest(70, kPtz) {}
CFLCUQueryPointRequest::CFLCUQueryPointRequest() : CFLCameraChannelBody(74, kQueryPoint) {}
CFLCULoadCruiseRequest::CFLCULoadCruiseRequest() : CFLCameraChannelBody(76, kLoadCruise) {}
CFLCUSaveCruiseRequest::CFLCUSaveCruiseRequest() : CFLCameraChannelBody(77, kSaveCruise) {}
CFLCUCameraOperationRequest::CFLCUCameraOperationRequest() : CFLFormRequest(75, kCameraOperation) {}
// The layout is kPoint whatever id is passed; only the id and the filename size vary.
CFLPointBody::CFLPointBody(int32_t operationId, size_t filenameBytes)
    : CFLFormRequest(operationId, kPoint), filenameBytes_(filenameBytes) {}
CFLCUSitRequest::CFLCUSitRequest() : CFLFormRequest(94, kSit) {}
CFLCUPtzArrangeRequest::CFLCUPtzArrangeRequest() : CFLFormRequest(106, kArrange) {}
CFLCUPtzNotifyRequest::CFLCUPtzNotifyRequest() : CFLFormRequest(107, kNotify) {}
CFLCUControlOutRequest::CFLCUControlOutRequest() : CFLFormRequest(115, kControlOut) {}

CFLCUControlOutResponse::CFLCUControlOutResponse() : CFLXmlResponse(115, kPtzClientLevelReply) {}
CFLCUPtzArrangeResponse::CFLCUPtzArrangeResponse() : CFLXmlResponse(106, kArrangeReply) {}

int CFLCUQueryPointResponse::Encode() {
  // Checked before the size is computed, so that no more than kMaxRecords records are read from
  // the array.
  if (count > kMaxRecords) return -1;
  const int bytes = count * kRecordBytes;
  // The records are sent as they lie in memory, so changing their fields, order or padding changes
  // the wire format.
  SetBody(reinterpret_cast<const char*>(records), bytes);
  contentLength = bytes;
  contentType = kContentOctetStream;
  HTTPCommon::Encode();
  return 0;
}

int CFLCUQueryPointResponse::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, true);
  // The negative code is passed on unchanged, so the caller can still tell an incomplete body from
  // a bad message.
  if (consumed < 0) return consumed;
  // An oversized contentLength is refused before records or count is touched.
  if (contentLength > kMaxRecords * kRecordBytes) return -1;
  std::memcpy(records, GetBody(), static_cast<size_t>(GetBodyLength()));
  // The division rounds down: a body of two and a half records gives a count of 2.
  count = static_cast<uint8_t>(contentLength / kRecordBytes);
  return consumed;
}

int CFLCULoadCruiseResponse::Encode() {
  // The text goes in as it stands, with no escaping here, under the same key that Decode looks
  // for.
  const std::string body = "xml=" + xml;
  if (SetBody(body.data(), static_cast<int>(body.size())) != 0) return -1;
  contentLength = static_cast<int32_t>(body.size());
  HTTPCommon::Encode();
  return 0;
}

int CFLCULoadCruiseResponse::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  // Unlike the query-point reply, this folds every failure into -1, so an incomplete body cannot
  // be told apart.
  if (consumed < 0) return -1;
  CFLFieldBinder fields;
  BindFields(fields);
  // The size given here, 7296, is the same as in the kSaveCruise layout; keep the two in step so
  // that a saved cruise can be loaded again.
  if (DecodeFormPairs(fields, BodyText(*this), "xml", 7296) != 0) return -1;
  return consumed;
}

}  // namespace tavix::net
