/*
 * Declares the messages that start, stop, query by time and delete recordings, and the replies
 * that hand back a playback address. Form requests list their members in BindOwn(), and their
 * constructors choose the key list that goes with it. The five playback replies share
 * CFLPlaybackReply and differ in operation number and layout. deleteRecord shares its fields
 * between request and reply through two macros, which are undefined again at the end.
 * CFLCUGetFileRequest stands apart: it overrides Encode() and Decode() because its fields travel
 * in the URL.
 */
#pragma once
// Recording and playback operations: startRecord, stopRecord, startPlayback, deleteRecord,
// cuGetFile, cuStartPlayBack, cuStopPlayBack, stopPlayback, cuStartTimePlayback,
// startTimePlayback and startDomainPlayback.
#include "net/CFLCatalogueBase.h"
#include "net/CFLGrantOperations.h"

namespace tavix::net {

class CFLStartRecordRequest : public CFLFormRequest {
 public:
  CFLStartRecordRequest();
  std::string cameraid;  // 32 bytes
  uint32_t policy = 0;
  uint32_t policyValue = 0;
  uint32_t rectype = 0;
  uint32_t recmode = 0;
  uint32_t audioenable = 0;
  uint32_t type = 0;
  uint32_t protocol = 0;
  std::string url;  // 256 bytes
  uint32_t token = 0;
  uint32_t id = 0;
  std::string provider;  // 8 bytes
  std::string model;     // 16 bytes
  uint32_t alarmTime = 0;
  uint32_t preRecTime = 0;

 protected:
  // The binding order is free, but the key text is not. This function starts with cameraid while
  // the layout list starts with id and token; the two are matched by name. A new field needs a
  // member, a binding and an entry in the layout list.
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    b.U32("policy", policy);
    b.U32("policyValue", policyValue);
    b.U32("rectype", rectype);
    b.U32("recmode", recmode);
    b.U32("audioenable", audioenable);
    b.U32("type", type);
    b.U32("protocol", protocol);
    b.Text("url", url, 256);
    b.U32("token", token);
    b.U32("id", id);
    b.Text("provider", provider, 8);
    b.Text("model", model, 16);
    b.U32("alarmTime", alarmTime);
    b.U32("preRecTime", preRecTime);
  }
};

// Carries the same four fields as CFLStartRecordResponse, so the values of a start reply can be
// copied straight into the matching stop request.
class CFLStopRecordRequest : public CFLFormRequest {
 public:
  CFLStopRecordRequest();
  uint32_t id = 0;
  uint32_t type = 0;
  std::string cameraid;  // 32 bytes
  uint32_t alarmTime = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.U32("type", type);
    b.Text("cameraid", cameraid, 32);
    b.U32("alarmTime", alarmTime);
  }
};

// The same body as CFLCUStartPlayBackRequest plus token. A field added for both operations has to
// be added in both classes.
class CFLStartPlaybackRequest : public CFLFormRequest {
 public:
  CFLStartPlaybackRequest();
  uint32_t id = 0;
  std::string cameraid;  // 32 bytes
  std::string filename;  // 64 bytes
  uint8_t source = 0;
  uint32_t token = 0;
  uint32_t ssId = 0;
  std::string diskid;  // 32 bytes
  uint32_t handle = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("cameraid", cameraid, 32);
    b.Text("filename", filename, 64);
    b.U8("source", source);
    b.U32("token", token);
    b.U32("ssId", ssId);
    b.Text("diskid", diskid, 32);
    b.U32("handle", handle);
  }
};

// The record layout of the deleteRecord request and reply.
#define CFL_DELETE_RECORD_FIELDS                 \
  uint32_t id = 0;                               \
  uint32_t ssId = 0;                             \
  uint32_t handle = 0;                           \
  std::string diskid;   /* 256 bytes */          \
  std::string filename; /* 256 bytes */
// The last call has no semicolon because the place of use supplies it. The text limits here have
// to agree with the sizes noted in CFL_DELETE_RECORD_FIELDS.
#define CFL_DELETE_RECORD_BIND(b)                \
  b.U32("id", id);                               \
  b.U32("ssId", ssId);                           \
  b.U32("handle", handle);                       \
  b.Text("diskid", diskid, 256);                 \
  b.Text("filename", filename, 256)

// Request and reply derive from different bases, so the common fields come from macros instead of
// a shared parent class. diskid may take 256 bytes here, against 32 in the playback requests, so a
// long value cannot be carried over to those.
class CFLDeleteRecordRequest : public CFLFormRequest {
 public:
  CFLDeleteRecordRequest();
  CFL_DELETE_RECORD_FIELDS

 protected:
  void BindOwn(CFLFieldBinder& b) override { CFL_DELETE_RECORD_BIND(b); }
};

// cuGetFile: GET with id, type and filename in the URL's query, the body the single pair
// "useless".
class CFLCUGetFileRequest : public CFLMessageRequest {
 public:
  // The method is set in the constructor, so it is already GET when Encode() runs. A caller that
  // changes it afterwards changes the request line.
  CFLCUGetFileRequest() : CFLMessageRequest(44) { method = kMethodGet; }
  // 0, or -1 when the URL with its query exceeds the 255 bytes of the URL field.
  int Encode() override;
  // -1 as well when the URL holds no "?".
  int Decode(const char* text, int length) override;
  // Used by Encode() to build the query and by Decode() to read it back, so one change here
  // reaches both directions.
  void BindFields(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.U32("type", type);
    b.Text("filename", filename, 256);
  }
  // Names the keys bound above. The same list appears as a literal in Encode() and Decode(), so
  // all three have to change together.
  std::string CarriedKeys() const override { return "id type filename"; }

  uint32_t id = 0;
  uint32_t type = 0;
  std::string filename;  // 256 bytes
};

// Has no token, unlike CFLStartPlaybackRequest; a token reaches this caller only through the
// reply.
class CFLCUStartPlayBackRequest : public CFLFormRequest {
 public:
  CFLCUStartPlayBackRequest();
  uint32_t id = 0;
  std::string cameraid;  // 32 bytes
  std::string filename;  // 64 bytes
  uint8_t source = 0;
  uint32_t ssId = 0;
  std::string diskid;  // 32 bytes
  uint32_t handle = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("cameraid", cameraid, 32);
    b.Text("filename", filename, 64);
    b.U8("source", source);
    b.U32("ssId", ssId);
    b.Text("diskid", diskid, 32);
    b.U32("handle", handle);
  }
};

// The body "session" and "useless" of cuStopPlayBack and cuStopVideo.
class CFLSessionUselessRequest : public CFLFormRequest {
 public:
  uint32_t session = 0;

 protected:
  // Protected and explicit, so the body is only usable through a derived class that fixes the
  // operation number, such as 53 in CFLCUStopPlayBackRequest.
  explicit CFLSessionUselessRequest(int32_t operationId);
  // Only session is bound here. The layout also lists useless, which is not a member of this class
  // but comes from its bases.
  void BindOwn(CFLFieldBinder& b) override { b.U32("session", session); }
};
class CFLCUStopPlayBackRequest : public CFLSessionUselessRequest {
 public:
  CFLCUStopPlayBackRequest() : CFLSessionUselessRequest(53) {}
};

// Operation 71 uses the session-only body, not the one with useless that operation 53 uses, so the
// two stop requests are not interchangeable.
class CFLStopPlaybackRequest : public CFLSessionOnlyRequest {
 public:
  CFLStopPlaybackRequest() : CFLSessionOnlyRequest(71) {}
};

class CFLCUTimePlayRequest : public CFLFormRequest {
 public:
  CFLCUTimePlayRequest();
  uint32_t id = 0;
  std::string cameraid;  // 32 bytes
  uint8_t source = 0;
  // Begin and end are separate unsigned 32-bit values. Nothing in this class compares them, so a
  // caller has to put them in order.
  uint32_t begintime = 0;
  uint32_t endtime = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("cameraid", cameraid, 32);
    b.U8("source", source);
    b.U32("begintime", begintime);
    b.U32("endtime", endtime);
  }
};

// Adds token to the fields of CFLCUTimePlayRequest. It selects the recording by camera and time
// span, with no filename, diskid or handle.
class CFLTimePlayRequest : public CFLFormRequest {
 public:
  CFLTimePlayRequest();
  uint32_t id = 0;
  std::string cameraid;  // 32 bytes
  uint8_t source = 0;
  uint32_t begintime = 0;
  uint32_t endtime = 0;
  uint32_t token = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("cameraid", cameraid, 32);
    b.U8("source", source);
    b.U32("begintime", begintime);
    b.U32("endtime", endtime);
    b.U32("token", token);
  }
};

class CFLDomainPlayRequest : public CFLFormRequest {
 public:
  CFLDomainPlayRequest();
  uint32_t id = 0;
  std::string cameraid;  // 32 bytes
  uint32_t devtype = 0;
  // The only playback request here with a url of its own; in the others the address appears in the
  // reply alone.
  std::string url;  // 256 bytes
  uint32_t token = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("cameraid", cameraid, 32);
    b.U32("devtype", devtype);
    b.Text("url", url, 256);
    b.U32("token", token);
  }
};

class CFLStartRecordResponse : public CFLXmlResponse {
 public:
  CFLStartRecordResponse();
  uint32_t id = 0;
  uint32_t type = 0;
  std::string cameraid;  // 32 bytes
  uint32_t alarmTime = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.U32("type", type);
    b.Text("cameraid", cameraid, 32);
    b.U32("alarmTime", alarmTime);
  }
};

// url, session, prot and token of the playback replies.
class CFLPlaybackReply : public CFLXmlResponse {
 public:
  std::string url;  // 256 bytes
  uint32_t session = 0;
  uint8_t prot = 0;
  uint32_t token = 0;

 protected:
  // The layout is a parameter because the replies hold the same four fields but list their keys in
  // different orders.
  CFLPlaybackReply(int32_t operationId, const CFLXmlLayout& layout) : CFLXmlResponse(operationId, layout) {}
  // Binds the fields for all five derived replies, so a field added here also needs a place in
  // each of their layouts.
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("url", url, 256);
    b.U32("session", session);
    b.U8("prot", prot);
    b.U32("token", token);
  }
};
class CFLStartPlaybackResponse : public CFLPlaybackReply {
 public:
  CFLStartPlaybackResponse();
};
class CFLCUStartPlayBackResponse : public CFLPlaybackReply {
 public:
  CFLCUStartPlayBackResponse();
};
class CFLCUTimePlayResponse : public CFLPlaybackReply {
 public:
  CFLCUTimePlayResponse();
};
class CFLTimePlayResponse : public CFLPlaybackReply {
 public:
  CFLTimePlayResponse();
};
class CFLDomainPlayResponse : public CFLPlaybackReply {
 public:
  CFLDomainPlayResponse();
};

// Sends back the same five fields as the request, so a caller can tell which record the reply
// belongs to.
class CFLDeleteRecordResponse : public CFLXmlResponse {
 public:
  CFLDeleteRecordResponse();
  CFL_DELETE_RECORD_FIELDS

 protected:
  void BindOwn(CFLFieldBinder& b) override { CFL_DELETE_RECORD_BIND(b); }
};

#undef CFL_DELETE_RECORD_FIELDS
#undef CFL_DELETE_RECORD_BIND

CFL_DEFAULT_REPLY_CLASS(CFLStopRecordResponse, 17);
// The only reply of this group declared without a body; the three around it use the default reply
// form.
CFL_BODYLESS_REPLY_CLASS(CFLCUGetFileResponse, 44);
CFL_DEFAULT_REPLY_CLASS(CFLCUStopPlayBackResponse, 53);
CFL_DEFAULT_REPLY_CLASS(CFLStopPlaybackResponse, 71);

}  // namespace tavix::net
