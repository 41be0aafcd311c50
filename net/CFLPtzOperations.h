/*
 * Declares the bodies of camera movement, preset point, cruise, arrangement and output messages. A
 * request keeps its values in public members, and BindOwn() ties each member to a key, with a byte
 * limit for text. Requests and replies are paired by operation number, such as 78 for both
 * CFLCUPointRequest and CFLCUPointResponse. Bodies that several operations use sit in bases with
 * protected constructors, so the derived classes add little more than a number. Two replies leave
 * this scheme: CFLCUQueryPointResponse codes raw records itself, and CFLCULoadCruiseResponse codes
 * one form pair.
 */
#pragma once
// PTZ, preset point, cruise and output operations: cuPtz, internalPtz, cuQueryPoint,
// cuCameraOperation, cuLoadCruise, cuSaveCruise, cuPrePoint, prePoint, cuSit,
// cuPtzArrange, cuPtzNotify and cuControlOut.
#include "net/CFLCatalogueBase.h"
#include "net/CFLConfigDataOperations.h"

namespace tavix::net {

class CFLCUPtzRequest : public CFLFormRequest {
 public:
  CFLCUPtzRequest();
  std::string id;  // 32 bytes
  uint8_t direct = 0;
  uint8_t step = 0;
  uint8_t channelno = 0;
  uint32_t clientid = 0;

 protected:
  // The limit given to Text() repeats the size noted at the member, so the two have to be changed
  // together.
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.U8("direct", direct);
    b.U8("step", step);
    b.U8("channelno", channelno);
    b.U32("clientid", clientid);
  }
};

// The shorter movement body. It has no channelno or clientid, so both are lost when a
// CFLCUPtzRequest is copied into it.
class CFLPtzRequest : public CFLFormRequest {
 public:
  CFLPtzRequest();
  std::string id;  // 32 bytes
  uint8_t direct = 0;
  uint8_t step = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.U8("direct", direct);
    b.U8("step", step);
  }
};

// clientid, devid, channelno and cameraid of cuQueryPoint, cuLoadCruise and cuSaveCruise.
class CFLCameraChannelBody : public CFLFormRequest {
 public:
  uint32_t clientid = 0;
  std::string devid;  // 32 bytes
  uint8_t channelno = 0;
  std::string cameraid;  // 32 bytes

 protected:
  // Protected because this class is only a shared body; each derived class brings its own
  // operation number and layout and inherits the four bindings.
  CFLCameraChannelBody(int32_t operationId, const CFLFormLayout& layout) : CFLFormRequest(operationId, layout) {}
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.Text("devid", devid, 32);
    b.U8("channelno", channelno);
    b.Text("cameraid", cameraid, 32);
  }
};
class CFLCUQueryPointRequest : public CFLCameraChannelBody {
 public:
  CFLCUQueryPointRequest();
};
class CFLCULoadCruiseRequest : public CFLCameraChannelBody {
 public:
  CFLCULoadCruiseRequest();
};
class CFLCUSaveCruiseRequest : public CFLCameraChannelBody {
 public:
  CFLCUSaveCruiseRequest();
  // Has the same 7168 byte limit as CFLCULoadCruiseResponse::xml, so a cruise that was loaded can
  // be sent back whole. Keep both limits equal.
  std::string xml;  // 7168 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    // This override replaces the one in the base, so the base has to be called explicitly. Without
    // the call only xml would be bound, and clientid, devid, channelno and cameraid would drop
    // out.
    CFLCameraChannelBody::BindOwn(b);
    b.Text("xml", xml, 7168);
  }
};

class CFLCUCameraOperationRequest : public CFLFormRequest {
 public:
  CFLCUCameraOperationRequest();
  uint32_t clientid = 0;
  std::string id;  // 32 bytes
  // operation, type and channelno are one byte each. A larger value wraps on assignment without an
  // error: 256 becomes 0.
  uint8_t operation = 0;
  uint8_t type = 0;
  uint8_t channelno = 0;
  std::string cameraid;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.Text("id", id, 32);
    b.U8("operation", operation);
    b.U8("type", type);
    b.U8("channelno", channelno);
    b.Text("cameraid", cameraid, 32);
  }
};

// The preset point layout of cuPrePoint and prePoint; the URL ends with "?".
class CFLPointBody : public CFLFormRequest {
 public:
  std::string devid;  // 32 bytes
  uint8_t channelno = 0;
  uint32_t clientid = 0;
  uint8_t point = 0;
  std::string filename;
  uint8_t type = 0;

 protected:
  // The filename limit is stored rather than used at once, because binding happens later, when
  // BindOwn() runs on the finished object.
  CFLPointBody(int32_t operationId, size_t filenameBytes);
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("devid", devid, 32);
    b.U8("channelno", channelno);
    b.U32("clientid", clientid);
    b.U8("point", point);
    // The limit differs per operation: 32 for cuPrePoint and 64 for prePoint. A name of 40 bytes
    // therefore fits CFLPointRequest but is over the limit of CFLCUPointRequest.
    b.Text("filename", filename, filenameBytes_);
    b.U8("type", type);
  }

 private:
  size_t filenameBytes_;
};
class CFLCUPointRequest : public CFLPointBody {
 public:
  CFLCUPointRequest() : CFLPointBody(78, 32) {}
};
class CFLPointRequest : public CFLPointBody {
 public:
  CFLPointRequest() : CFLPointBody(79, 64) {}
};

class CFLCUSitRequest : public CFLFormRequest {
 public:
  CFLCUSitRequest();
  uint32_t clientid = 0;
  std::string devid;  // 32 bytes
  uint8_t channelno = 0;
  std::string cameraid;  // 32 bytes
  // The three coordinates are unsigned. A negative number assigned here turns into a large one: -1
  // becomes 4294967295.
  uint32_t pointX = 0;
  uint32_t pointY = 0;
  uint32_t pointZ = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.Text("devid", devid, 32);
    b.U8("channelno", channelno);
    b.Text("cameraid", cameraid, 32);
    b.U32("pointX", pointX);
    b.U32("pointY", pointY);
    b.U32("pointZ", pointZ);
  }
};

class CFLCUPtzArrangeRequest : public CFLFormRequest {
 public:
  CFLCUPtzArrangeRequest();
  std::string id;  // 32 bytes
  uint8_t channelno = 0;
  uint32_t clientid = 0;
  uint32_t command = 0;
  uint32_t timelen = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.U8("channelno", channelno);
    b.U32("clientid", clientid);
    b.U32("command", command);
    b.U32("timelen", timelen);
  }
};

class CFLCUPtzNotifyRequest : public CFLFormRequest {
 public:
  CFLCUPtzNotifyRequest();
  std::string id;  // 32 bytes
  uint8_t channelno = 0;
  uint32_t msgtype = 0;
  std::string clientname;  // 64 bytes
  uint8_t level = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.U8("channelno", channelno);
    b.U32("msgtype", msgtype);
    b.Text("clientname", clientname, 64);
    b.U8("level", level);
  }
};

class CFLCUControlOutRequest : public CFLFormRequest {
 public:
  CFLCUControlOutRequest();
  std::string id;  // 32 bytes
  // Four bytes wide here, while the other requests in this header use one byte. Copying the value
  // into one of those narrows it: 300 becomes 44.
  uint32_t channelno = 0;
  uint32_t clientid = 0;
  uint32_t command = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.U32("channelno", channelno);
    b.U32("clientid", clientid);
    b.U32("command", command);
  }
};

// The four replies built on CFLClientLevelResponse take their fields from that base and differ
// only in the operation number.
class CFLCUPtzResponse : public CFLClientLevelResponse {
 public:
  CFLCUPtzResponse() : CFLClientLevelResponse(65) {}
};
class CFLCUCameraOperationResponse : public CFLClientLevelResponse {
 public:
  CFLCUCameraOperationResponse() : CFLClientLevelResponse(75) {}
};
class CFLCUPointResponse : public CFLClientLevelResponse {
 public:
  CFLCUPointResponse() : CFLClientLevelResponse(78) {}
};
class CFLCUSitResponse : public CFLClientLevelResponse {
 public:
  CFLCUSitResponse() : CFLClientLevelResponse(94) {}
};

class CFLCUControlOutResponse : public CFLXmlResponse {
 public:
  CFLCUControlOutResponse();
  std::string clientname;  // 64 bytes
  // Bound with U32, whereas level in CFLCUPtzArrangeResponse is bound with U8. That width is why
  // the two replies, otherwise alike, do not share a body class.
  uint32_t level = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("clientname", clientname, 64);
    b.U32("level", level);
  }
};

class CFLCUPtzArrangeResponse : public CFLXmlResponse {
 public:
  CFLCUPtzArrangeResponse();
  std::string clientname;  // 64 bytes
  uint8_t level = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("clientname", clientname, 64);
    b.U8("level", level);
  }
};

// cuQueryPoint reply: up to 128 opaque 36-byte point records back to back.
class CFLCUQueryPointResponse : public CFLMessageResponse {
 public:
  // Record i starts at byte i * 36, so record 2 starts at 72 and the last one, 127, starts at
  // 4572.
  static constexpr int kRecordBytes = 36;
  static constexpr int kMaxRecords = 128;
  CFLCUQueryPointResponse() : CFLMessageResponse(74) {}
  // 0, or -1 for a count above 128.
  int Encode() override;
  // -2 while a body below 8192 bytes has not fully arrived; -1 for more than 128 records.
  int Decode(const char* text, int length) override;

  // One byte can hold up to 255, which is more than kMaxRecords, so the range has to be checked
  // before count is used to walk records. Only the first count * 36 bytes belong to the reply: a
  // count of 3 covers bytes 0 to 107.
  uint8_t count = 0;
  // Stored inside the object at full size, 128 * 36 = 4608 bytes, and zeroed on construction, so
  // each instance is that large even with a count of 0.
  uint8_t records[kMaxRecords * kRecordBytes] = {};
};

// cuLoadCruise reply: the single form pair "xml", without a content type line.
class CFLCULoadCruiseResponse : public CFLMessageResponse {
 public:
  CFLCULoadCruiseResponse() : CFLMessageResponse(76) {}
  int Encode() override;
  int Decode(const char* text, int length) override;
  void BindFields(CFLFieldBinder& b) override { b.Text("xml", xml, 7168); }
  // Has to name the same key that BindFields() binds.
  std::string CarriedKeys() const override { return "xml"; }

  std::string xml;  // 7168 bytes
};

// These replies add no members, so a class name and an operation number are enough to define them.
CFL_DEFAULT_REPLY_CLASS(CFLPtzResponse, 70);
CFL_DEFAULT_REPLY_CLASS(CFLCUSaveCruiseResponse, 77);
CFL_DEFAULT_REPLY_CLASS(CFLCUPtzNotifyResponse, 107);

}  // namespace tavix::net
