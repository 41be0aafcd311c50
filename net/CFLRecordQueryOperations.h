/*
 * Declares the requests that look up recordings, take snapshots, manage recording plans and report
 * finished files, with their replies. Requests bind members to keys in BindOwn(), and their
 * constructors pick the layout and operation number. cuQueryRecord and queryRecord share one body
 * class, while cuQueryFile reuses the id body from another header. Several replies carry no body,
 * so a caller learns nothing from their members; the file lookup and the file notification are the
 * two here that bind fields of their own.
 */
#pragma once
// Record query, plan, snapshot and record notification operations: cuQueryRecord,
// queryRecord, cuQueryFile, startSnap, TaskStartSnap, recordPlanQuery, recordPlanAdd,
// funRecordFileNotify, funDevRecordStatus and cuRecQueryByAlarm.
#include <deque>
#include <vector>

#include "net/CFLCameraClientDvrOperations.h"
#include "net/CFLCatalogueBase.h"

namespace tavix::net {

// The record query layout of cuQueryRecord and queryRecord.
class CFLRecordQueryBody : public CFLFormRequest {
 public:
  uint32_t id = 0;
  std::string cameraid;  // 32 bytes
  uint32_t begintime = 0;
  uint32_t endtime = 0;
  uint8_t source = 0;
  uint8_t type = 0;
  std::string cardinfo;  // 32 bytes

 protected:
  // Takes the layout by reference, so the object passed in should be one with static lifetime and
  // not a local of the calling constructor.
  CFLRecordQueryBody(int32_t operationId, const CFLFormLayout& layout) : CFLFormRequest(operationId, layout) {}
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("cameraid", cameraid, 32);
    b.U32("begintime", begintime);
    b.U32("endtime", endtime);
    b.U8("source", source);
    b.U8("type", type);
    b.Text("cardinfo", cardinfo, 32);
  }
};
// Differs from CFLQueryRecordRequest only in operation number, 51 against 72, and in layout. The
// members and limits are the same.
class CFLCUQueryRecordRequest : public CFLRecordQueryBody {
 public:
  CFLCUQueryRecordRequest();
};
class CFLQueryRecordRequest : public CFLRecordQueryBody {
 public:
  CFLQueryRecordRequest();
};

// cuQueryFile: the id body behind a URL that ends with "?".
class CFLCUQueryFileRequest : public CFLIdBodyRequest {
 public:
  CFLCUQueryFileRequest() : CFLIdBodyRequest(97, true) {}
};

class CFLSnapRequest : public CFLFormRequest {
 public:
  CFLSnapRequest();
  // Starts at 1, so a request whose caller never sets it sends 1 and not 0.
  uint32_t snapType = 1;
  uint32_t snapPixel = 0;
  std::string cameraid;       // 32 bytes
  std::string snapStorePath;  // 256 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("snapType", snapType);
    b.U32("snapPixel", snapPixel);
    b.Text("cameraid", cameraid, 32);
    b.Text("snapStorePath", snapStorePath, 256);
  }
};

// Extends the idea of a single snapshot with a time span and an interval, but has no snapType. The
// path limit of 256 bytes is the same as in CFLSnapRequest.
class CFLStartSnapTaskRequest : public CFLFormRequest {
 public:
  CFLStartSnapTaskRequest();
  uint32_t reserved = 0;
  uint32_t snapPixel = 0;
  std::string cameraid;       // 32 bytes
  std::string snapStorePath;  // 256 bytes
  uint32_t begintime = 0;
  uint32_t endtime = 0;
  // The class accepts 0 here and does not relate the value to begintime and endtime, so any such
  // rule belongs to the caller.
  uint32_t interval = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("reserved", reserved);
    b.U32("snapPixel", snapPixel);
    b.Text("cameraid", cameraid, 32);
    b.Text("snapStorePath", snapStorePath, 256);
    b.U32("begintime", begintime);
    b.U32("endtime", endtime);
    b.U32("interval", interval);
  }
};

class CFLQueryRecordPlanRequest : public CFLFormRequest {
 public:
  CFLQueryRecordPlanRequest();
  // Like snapType, this defaults to 1, so set it explicitly when 0 is meant.
  uint32_t type = 1;
  std::string cameraid;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("type", type);
    b.Text("cameraid", cameraid, 32);
  }
};

class CFLAddRecordPlanRequest : public CFLFormRequest {
 public:
  CFLAddRecordPlanRequest();
  uint32_t id = 0;
  std::string cameraid;  // 32 bytes
  uint32_t rectype = 0;
  uint32_t policy = 0;
  uint32_t policyValue = 0;
  std::string provider;  // 8 bytes
  std::string model;     // 16 bytes
  // Allows 20 bytes, while devip allows 16. Dotted IPv4 text takes at most 15 characters and fits
  // either, but a longer value accepted here may not fit devip.
  std::string mtsIp;     // 20 bytes
  uint32_t mtsPort = 0;
  uint32_t begintime = 0;
  uint32_t devtype = 0;
  std::string devip;  // 16 bytes
  // The one 16-bit field of this request, bound with U16, so it ends at 65535. mtsPort is 32 bits
  // wide, and copying it into devport would cut off larger values.
  uint16_t devport = 0;
  std::string username;  // 64 bytes
  std::string userpsw;   // 64 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("cameraid", cameraid, 32);
    b.U32("rectype", rectype);
    b.U32("policy", policy);
    b.U32("policyValue", policyValue);
    b.Text("provider", provider, 8);
    b.Text("model", model, 16);
    b.Text("mtsIp", mtsIp, 20);
    b.U32("mtsPort", mtsPort);
    b.U32("begintime", begintime);
    b.U32("devtype", devtype);
    b.Text("devip", devip, 16);
    b.U16("devport", devport);
    b.Text("username", username, 64);
    b.Text("userpsw", userpsw, 64);
  }
};

class CFLFunRecordFileNotifyRequest : public CFLFormRequest {
 public:
  CFLFunRecordFileNotifyRequest();
  uint32_t isPreSSRecord = 0;
  // Signed and 64 bits wide, and therefore bound with I64. CFLFunRecordFileNotifyResponse uses the
  // same type, so an identifier comes back unchanged.
  int64_t recordDBID = 0;
  uint32_t planId = 0;
  std::string cameraid;  // 32 bytes
  uint32_t rectype = 0;
  uint32_t recmode = 0;
  // The three times here are 64 bits wide and use Time64, unlike the 32-bit times of the other
  // requests. Copying one into CFLCUQueryRecordByAlarmRequest::alarmTime drops the upper half.
  uint64_t begintime = 0;
  uint64_t endtime = 0;
  uint32_t handle = 0;
  std::string filename;  // 256 bytes
  uint32_t ssId = 0;
  std::string diskid;  // 32 bytes
  // Limited to 32 bits, so the largest length that can be reported is 4294967295.
  uint32_t fileLength = 0;
  uint64_t alarmTime = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("isPreSSRecord", isPreSSRecord);
    b.I64("recordDBID", recordDBID);
    b.U32("planId", planId);
    b.Text("cameraid", cameraid, 32);
    b.U32("rectype", rectype);
    b.U32("recmode", recmode);
    b.Time64("begintime", begintime);
    b.Time64("endtime", endtime);
    b.U32("handle", handle);
    b.Text("filename", filename, 256);
    b.U32("ssId", ssId);
    b.Text("diskid", diskid, 32);
    b.U32("fileLength", fileLength);
    b.Time64("alarmTime", alarmTime);
  }
};

class CFLDeviceRecordStatusRequest : public CFLFormRequest {
 public:
  CFLDeviceRecordStatusRequest();
  std::string devid;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.Text("devid", devid, 32); }
};

// Finds recordings through id, alarmTime and planId. It has no cameraid, unlike
// CFLRecordQueryBody.
class CFLCUQueryRecordByAlarmRequest : public CFLFormRequest {
 public:
  CFLCUQueryRecordByAlarmRequest();
  uint32_t id = 0;
  uint32_t alarmTime = 0;
  uint32_t planId = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.U32("alarmTime", alarmTime);
    b.U32("planId", planId);
  }
};

// Carries two addresses with separate 256 byte limits. Both members start out empty, so test them
// before use if decoding may have failed.
class CFLCUQueryFileResponse : public CFLXmlResponse {
 public:
  CFLCUQueryFileResponse();
  std::string lanUrl;  // 256 bytes
  std::string wanUrl;  // 256 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("lanUrl", lanUrl, 256);
    b.Text("wanUrl", wanUrl, 256);
  }
};

// funRecordFileNotify reply: recordDBID is taken only once useless has been found; an
// empty recordDBID element gives 0.
class CFLFunRecordFileNotifyResponse : public CFLXmlResponse {
 public:
  CFLFunRecordFileNotifyResponse();
  int Decode(const char* text, int length) override;
  uint32_t isPreSSRecord = 0;
  int64_t recordDBID = 0;

 protected:
  // Decode() does not go through this binding but names the keys again in a binder of its own. A
  // renamed or added key has to be entered in both places.
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("isPreSSRecord", isPreSSRecord);
    b.I64("recordDBID", recordDBID);
  }
};

// Replies without a body whose members this layer never fills.
class CFLQueryRecordPlanResponse : public CFLBodylessResponse {
 public:
  CFLQueryRecordPlanResponse() : CFLBodylessResponse(104) {}
  uint32_t first = 0;
  // After a reply has been received this still holds 56 and first still holds 0, so neither value
  // says anything about the plan that was queried.
  uint32_t second = 56;
  std::deque<uint32_t> queue;
  std::vector<char> data;
};

// As with the plan reply, the members keep their initial values: 1 in second, 0 in the other
// numbers and an empty data.
class CFLSnapResponse : public CFLBodylessResponse {
 public:
  CFLSnapResponse() : CFLBodylessResponse(102) {}
  uint32_t first = 0;
  uint32_t second = 1;
  uint32_t third = 0;
  uint32_t fourth = 0;
  std::vector<char> data;
};

// Bodyless and default replies are mixed in this list, so check which macro an operation uses
// before expecting body content: 103 and 105 are default replies, the other four are bodyless.
CFL_BODYLESS_REPLY_CLASS(CFLCUQueryRecordResponse, 51);
CFL_BODYLESS_REPLY_CLASS(CFLQueryRecordResponse, 72);
CFL_DEFAULT_REPLY_CLASS(CFLStartSnapTaskResponse, 103);
CFL_DEFAULT_REPLY_CLASS(CFLAddRecordPlanResponse, 105);
CFL_BODYLESS_REPLY_CLASS(CFLDeviceRecordStatusResponse, 112);
CFL_BODYLESS_REPLY_CLASS(CFLCUQueryRecordByAlarmResponse, 114);

}  // namespace tavix::net
