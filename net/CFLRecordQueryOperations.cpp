/*
 * Supplies the layouts and constructors of the record query, snapshot, plan and notification
 * messages. The constructors only join an operation number to a layout, and the bindings in the
 * header give the keys their members. One reply needs more: CFLFunRecordFileNotifyResponse decodes
 * its number in two stages, so that a reply that fails to decode does not change it.
 */
#include "net/CFLRecordQueryOperations.h"

#include "net/CFLBodyCodec.h"

namespace tavix::net {
namespace {

// Lists the same keys as kQueryRecord below but with 1024 in place of 128, so each operation keeps
// its own table. A new key has to be added to both.
const CFLFormLayout kCUQueryRecord{"id begintime endtime cameraid source type cardinfo", nullptr, 1024, 0, nullptr};
const CFLFormLayout kQueryRecord{"id begintime endtime cameraid source type cardinfo", nullptr, 128, 0, nullptr};
const CFLFormLayout kSnap{"cameraid snapType snapStorePath snapPixel", nullptr, 1024, 0, nullptr};
const CFLFormLayout kSnapTask{"cameraid snapStorePath reserved begintime endtime interval snapPixel", nullptr, 1024, 0,
                            nullptr};
const CFLFormLayout kQueryPlan{"cameraid type", nullptr, 128, 0, nullptr};
const CFLFormLayout kAddPlan{
    "id cameraid devip devport devtype username userpsw rectype policy policyValue provider model mtsIp mtsPort "
    "begintime",
    nullptr, 128, kFormTrailingAmp, nullptr};
const CFLFormLayout kRecordFileNotify{
    "isPreSSRecord recordDBID planId cameraid rectype recmode begintime endtime handle filename ssId diskid "
    "fileLength alarmTime",
    nullptr, 128, 0, "recordDBID"};
const CFLFormLayout kDevRecordStatus{"devid", nullptr, 1024, 0, nullptr};
const CFLFormLayout kQueryByAlarm{"id alarmTime planId", nullptr, 1024, 0, nullptr};

const CFLXmlLayout kQueryFileReply{"lanUrl wanUrl", "lanUrl wanUrl", kXmlIncompleteMinusTwo};
const CFLXmlLayout kRecordFileNotifyReply{"isPreSSRecord recordDBID useless", "isPreSSRecord recordDBID useless", 0};

}  // namespace

CFLCUQueryRecordRequest::CFLCUQueryRecordRequest() : CFLRecordQueryBody(51, kCUQueryRecord) {}
CFLQueryRecordRequest::CFLQueryRecordRequest() : CFLRecordQueryBody(72, kQueryRecord) {}
CFLSnapRequest::CFLSnapRequest() : CFLFormRequest(102, kSnap) {}
CFLStartSnapTaskRequest::CFLStartSnapTaskRequest() : CFLFormRequest(103, kSnapTask) {}
CFLQueryRecordPlanRequest::CFLQueryRecordPlanRequest() : CFLFormRequest(104, kQueryPlan) {}
CFLAddRecordPlanRequest::CFLAddRecordPlanRequest() : CFLFormRequest(105, kAddPlan) {}
CFLFunRecordFileNotifyRequest::CFLFunRecordFileNotifyRequest() : CFLFormRequest(111, kRecordFileNotify) {}
CFLDeviceRecordStatusRequest::CFLDeviceRecordStatusRequest() : CFLFormRequest(112, kDevRecordStatus) {}
CFLCUQueryRecordByAlarmRequest::CFLCUQueryRecordByAlarmRequest() : CFLFormRequest(114, kQueryByAlarm) {}

CFLCUQueryFileResponse::CFLCUQueryFileResponse() : CFLXmlResponse(97, kQueryFileReply) {}
CFLFunRecordFileNotifyResponse::CFLFunRecordFileNotifyResponse() : CFLXmlResponse(111, kRecordFileNotifyReply) {}

// Builds its own binder instead of using BindOwn(), because recordDBID first has to be read as
// text.
int CFLFunRecordFileNotifyResponse::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  if (consumed < 0) return -1;
  // Holds the raw text until the whole reply has been accepted. The binder writes into this local,
  // so it has to outlive the DecodeXmlFields() call.
  std::string idText;
  CFLFieldBinder fields;
  fields.U32("isPreSSRecord", isPreSSRecord);
  fields.Text("recordDBID", idText, 64);
  fields.Text("useless", useless, 4);
  // A failure leaves before recordDBID is written, so it keeps its earlier value. isPreSSRecord
  // has no such protection, as it is bound directly.
  if (DecodeXmlFields(*this, fields, "isPreSSRecord recordDBID useless") != 0) return -1;
  CFLFieldBinder target;
  target.I64("recordDBID", recordDBID);
  // The target binder has exactly one field, so index 0 is recordDBID. An idText of "42" is stored
  // as the number 42.
  StoreFieldValue(target.Fields()[0], idText);
  return consumed;
}

}  // namespace tavix::net
