/*
 * Gives each operation message a set of public members and a BindOwn override that hands them to a
 * CFLFieldBinder under their key names. In the XML replies, CFLXmlResponse runs that one binding
 * for both Encode and Decode, so a subclass holds no parsing code. The constructor fixes the
 * operation number, and a request and its reply must carry the same one, as logout does with 2.
 * msgNotify and dnsNotify requests carry raw bytes, so they derive directly from CFLMessageRequest
 * and declare their own Encode and Decode.
 */
#pragma once
// Server, session and registration operations: loginSvr, logoutSvr, heartbeat,
// changePassword, changeSesKey, timeSync, msgSubscribe, msgNotify, rebootSvr, suspendSvr,
// resumeSvr, startDevSes, stopDevSes, startClientSes, stopClientSes, register,
// unregister and dnsNotify.
#include "net/CFLCatalogueBase.h"

namespace tavix::net {

// The useless-only request body of loginSvr, logoutSvr, rebootSvr, suspendSvr, resumeSvr.
class CFLUselessOnlyRequest : public CFLFormRequest {
 protected:
  // Protected, so only a subclass that fixes the operation number can use this constructor.
  explicit CFLUselessOnlyRequest(int32_t operationId);
};

// Adds nothing but the number 1, which is all that tells it apart from the other subclasses of the
// shared body. Its reply has fields of its own, so it is written out as a class below.
class CFLLoginFunServerRequest : public CFLUselessOnlyRequest {
 public:
  CFLLoginFunServerRequest() : CFLUselessOnlyRequest(1) {}
};
// The number 2 appears again in CFLLogoutFunServerResponse near the end of the file; the two must
// change together.
class CFLLogoutFunServerRequest : public CFLUselessOnlyRequest {
 public:
  CFLLogoutFunServerRequest() : CFLUselessOnlyRequest(2) {}
};
// The numbers 31, 32 and 33 of this request and the next two recur in their default replies, in
// the same order.
class CFLRebootServerRequest : public CFLUselessOnlyRequest {
 public:
  CFLRebootServerRequest() : CFLUselessOnlyRequest(31) {}
};
class CFLSuspendServerRequest : public CFLUselessOnlyRequest {
 public:
  CFLSuspendServerRequest() : CFLUselessOnlyRequest(32) {}
};
class CFLResumeServerRequest : public CFLUselessOnlyRequest {
 public:
  CFLResumeServerRequest() : CFLUselessOnlyRequest(33) {}
};

// Declares no members and overrides no BindOwn, so this class adds no field of its own, unlike its
// registration counterpart.
class CFLUnregisterFromBlsRequest : public CFLFormRequest {
 public:
  CFLUnregisterFromBlsRequest();
};

// Four plain 32-bit numbers that start at zero; expires also exists in the reply, where it is a
// separate member.
class CFLHeartBeatRequest : public CFLFormRequest {
 public:
  CFLHeartBeatRequest();
  uint32_t expires = 0;
  uint32_t capability = 0;
  uint32_t session = 0;
  uint32_t count = 0;

 protected:
  // The quoted strings are the keys by which a layout refers to a field. A member can be renamed
  // freely, but a changed string no longer matches the key lists.
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("expires", expires);
    b.U32("capability", capability);
    b.U32("session", session);
    b.U32("count", count);
  }
};

// The limit passed to Text repeats the size noted at each member, so both places change together.
class CFLChangePasswordRequest : public CFLFormRequest {
 public:
  CFLChangePasswordRequest();
  std::string oldpassword;  // 64 bytes
  std::string newpassword;  // 64 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("oldpassword", oldpassword, 64);
    b.Text("newpassword", newpassword, 64);
  }
};

class CFLChangeSessionKeyRequest : public CFLFormRequest {
 public:
  CFLChangeSessionKeyRequest();
  uint32_t oldsession = 0;
  uint32_t newsession = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("oldsession", oldsession);
    b.U32("newsession", newsession);
  }
};

// The numeric members start at zero, and zero is no calendar month or day, so the caller has to
// fill in the date before encoding.
class CFLTimeSyncRequest : public CFLFormRequest {
 public:
  CFLTimeSyncRequest();
  uint32_t year = 0;
  uint32_t month = 0;
  uint32_t day = 0;
  uint32_t hour = 0;
  uint32_t MINUTE = 0;
  uint32_t second = 0;
  std::string ntsserver;  // 128 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("year", year);
    b.U32("month", month);
    b.U32("day", day);
    b.U32("hour", hour);
    // The key is in capitals, unlike its neighbours; keep that spelling, since the string and not
    // the member name is the key.
    b.U32("MINUTE", MINUTE);
    b.U32("second", second);
    b.Text("ntsserver", ntsserver, 128);
  }
};

class CFLMessageSubscribeRequest : public CFLFormRequest {
 public:
  CFLMessageSubscribeRequest();
  uint32_t type = 0;
  std::string ip;  // 20 bytes
  uint16_t port = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("type", type);
    b.Text("ip", ip, 20);
    b.U16("port", port);
  }
};

// msgNotify: two pairs, then "data=" and exactly size raw bytes.
class CFLMessageNotifyRequest : public CFLMessageRequest {
 public:
  // Sizes the data array and is at the same time the largest value allowed in size: 256 passes,
  // 257 is refused.
  static constexpr uint32_t kMaxData = 256;
  CFLMessageNotifyRequest() : CFLMessageRequest(30) {}
  // 0, or -1 when size exceeds the 256 bytes of data.
  int Encode() override;
  // -1 as well when size exceeds 256 or more data bytes are announced than arrived.
  int Decode(const char* text, int length) override;
  // Overrides BindFields itself, since this class has no form or XML base that would call a
  // BindOwn. The data array is left out because it travels as raw bytes and not as a key with a
  // text value.
  void BindFields(CFLFieldBinder& b) override {
    b.U32("msgtype", msgtype);
    b.U32("size", size);
  }
  // Written by hand, so it has to name the same keys that BindFields binds; a field added there
  // belongs here too.
  std::string CarriedKeys() const override { return "msgtype size"; }

  uint32_t msgtype = 0;
  uint8_t data[kMaxData] = {};
  // Tells how many leading bytes of data are in use. The array carries no length of its own, so
  // whoever fills data must set this as well.
  uint32_t size = 0;
};

// Both ports are 16-bit and bound with U16, while the remaining numbers are 32-bit; the binder
// call has to match the member's type.
class CFLStartDeviceSessionRequest : public CFLFormRequest {
 public:
  CFLStartDeviceSessionRequest();
  uint32_t devsession = 0;
  uint32_t prot = 0;
  uint32_t audioenable = 0;
  std::string devid;  // 32 bytes
  std::string devip;  // 16 bytes
  uint16_t devvideoport = 0;
  uint16_t devaudioport = 0;
  uint32_t ssrc = 0;
  uint32_t encryptalg = 0;
  std::string encryptkey;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("devsession", devsession);
    b.U32("prot", prot);
    b.U32("audioenable", audioenable);
    b.Text("devid", devid, 32);
    // The limit of 16 leaves room for the longest dotted IPv4 address, which has 15 characters.
    b.Text("devip", devip, 16);
    b.U16("devvideoport", devvideoport);
    b.U16("devaudioport", devaudioport);
    b.U32("ssrc", ssrc);
    b.U32("encryptalg", encryptalg);
    b.Text("encryptkey", encryptkey, 32);
  }
};

// Needs nothing but the session number, the same key that the start reply returns as devsession.
class CFLStopDeviceSessionRequest : public CFLFormRequest {
 public:
  CFLStopDeviceSessionRequest();
  uint32_t devsession = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.U32("devsession", devsession); }
};

class CFLStartClientSessionRequest : public CFLFormRequest {
 public:
  CFLStartClientSessionRequest();
  uint32_t clientsession = 0;
  uint32_t prot = 0;
  // The key here is devsessionid, whereas the stop request and the start reply use devsession. The
  // two strings are not interchangeable.
  uint32_t devsessionid = 0;
  uint32_t audioenable = 0;
  std::string clientid;  // 32 bytes
  std::string clientip;  // 16 bytes
  uint16_t clientvideoport = 0;
  uint16_t clientaudioport = 0;
  uint32_t ssrc = 0;
  uint32_t encryptalg = 0;
  std::string encryptkey;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientsession", clientsession);
    b.U32("prot", prot);
    b.U32("devsessionid", devsessionid);
    b.U32("audioenable", audioenable);
    b.Text("clientid", clientid, 32);
    b.Text("clientip", clientip, 16);
    b.U16("clientvideoport", clientvideoport);
    b.U16("clientaudioport", clientaudioport);
    b.U32("ssrc", ssrc);
    b.U32("encryptalg", encryptalg);
    b.Text("encryptkey", encryptkey, 32);
  }
};

// Names both sessions, the client's and the device's, under the keys that
// CFLStartClientSessionResponse also uses.
class CFLStopClientSessionRequest : public CFLFormRequest {
 public:
  CFLStopClientSessionRequest();
  uint32_t clientsession = 0;
  uint32_t devsession = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientsession", clientsession);
    b.U32("devsession", devsession);
  }
};

class CFLRegisterToBlsRequest : public CFLFormRequest {
 public:
  CFLRegisterToBlsRequest();
  uint32_t type = 0;
  uint32_t id = 0;
  uint32_t capability = 0;
  uint32_t session = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("type", type);
    b.U32("id", id);
    b.U32("capability", capability);
    b.U32("session", session);
  }
};

// dnsNotify: a raw record of 24 little-endian 32-bit words.
class CFLDdnsConfigNotifyRequest : public CFLMessageRequest {
 public:
  static constexpr int kWords = 24;
  // Follows kWords, so a changed word count moves the byte count with it: 24 * 4 = 96.
  static constexpr int kRecordBytes = kWords * 4;
  // Binds no fields, because the record consists of unnamed words that Encode and Decode handle as
  // a block.
  CFLDdnsConfigNotifyRequest() : CFLMessageRequest(93) {}
  int Encode() override;
  // -1 as well for a body shorter than the 96-byte record.
  int Decode(const char* text, int length) override;

  // Zeroed on construction, so words that the caller does not set stay zero.
  uint32_t record[kWords] = {};
};

class CFLLoginFunServerResponse : public CFLXmlResponse {
 public:
  CFLLoginFunServerResponse();
  uint32_t sessionkey = 0;
  uint32_t heartbeat = 0;

 protected:
  // Runs first inside CFLXmlResponse::BindFields, which then adds the useless field itself;
  // binding that name here as well would duplicate it.
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("sessionkey", sessionkey);
    b.U32("heartbeat", heartbeat);
  }
};

class CFLHeartBeatResponse : public CFLXmlResponse {
 public:
  CFLHeartBeatResponse();
  uint32_t expires = 0;
  uint32_t time = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("expires", expires);
    b.U32("time", time);
  }
};

// The start operations return values, so they need full reply classes, while the matching stop
// operations make do with the default replies 35 and 37.
class CFLStartDeviceSessionResponse : public CFLXmlResponse {
 public:
  CFLStartDeviceSessionResponse();
  std::string mtsip;  // 16 bytes
  uint16_t mtsport = 0;
  uint32_t devsession = 0;
  std::string devid;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("mtsip", mtsip, 16);
    b.U16("mtsport", mtsport);
    b.U32("devsession", devsession);
    b.Text("devid", devid, 32);
  }
};

class CFLStartClientSessionResponse : public CFLXmlResponse {
 public:
  CFLStartClientSessionResponse();
  std::string mtsip;  // 16 bytes
  uint16_t mtsport = 0;
  uint32_t clientsession = 0;
  uint32_t devsession = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("mtsip", mtsip, 16);
    b.U16("mtsport", mtsport);
    b.U32("clientsession", clientsession);
    b.U32("devsession", devsession);
  }
};

// Holds the same two keys as the heartbeat reply but binds them in the opposite order. That has no
// effect on the document, since the layout's write list sets the element order.
class CFLRegisterToBlsResponse : public CFLXmlResponse {
 public:
  CFLRegisterToBlsResponse();
  uint32_t time = 0;
  uint32_t expires = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("time", time);
    b.U32("expires", expires);
  }
};

class CFLUnregisterFromBlsResponse : public CFLXmlResponse {
 public:
  CFLUnregisterFromBlsResponse();
  uint32_t time = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.U32("time", time); }
};

// These replies are given by class name and number alone, with no field list. Each number has to
// equal that of its request, such as 30 for CFLMessageNotifyRequest and 93 for
// CFLDdnsConfigNotifyRequest.
CFL_DEFAULT_REPLY_CLASS(CFLLogoutFunServerResponse, 2);
CFL_DEFAULT_REPLY_CLASS(CFLChangePasswordResponse, 26);
CFL_DEFAULT_REPLY_CLASS(CFLChangeSessionKeyResponse, 27);
CFL_DEFAULT_REPLY_CLASS(CFLTimeSyncResponse, 28);
CFL_DEFAULT_REPLY_CLASS(CFLMessageSubscribeResponse, 29);
CFL_DEFAULT_REPLY_CLASS(CFLMessageNotifyResponse, 30);
CFL_DEFAULT_REPLY_CLASS(CFLRebootServerResponse, 31);
CFL_DEFAULT_REPLY_CLASS(CFLSuspendServerResponse, 32);
CFL_DEFAULT_REPLY_CLASS(CFLResumeServerResponse, 33);
CFL_DEFAULT_REPLY_CLASS(CFLStopDeviceSessionResponse, 35);
CFL_DEFAULT_REPLY_CLASS(CFLStopClientSessionResponse, 37);
CFL_DEFAULT_REPLY_CLASS(CFLDdnsConfigNotifyResponse, 93);

}  // namespace tavix::net
