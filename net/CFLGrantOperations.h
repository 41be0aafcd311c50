/*
 * Declares the messages that add and remove clients, grant and cancel rights, and register
 * cameras. Members hold the decoded values, and BindOwn gives the shared codec a key, a type and,
 * for texts, a capacity for them. To add a field, a member, its binding and the key in the source
 * file's layout are all needed. Requests with an identical body derive from one base and differ by
 * operation number.
 */
#pragma once
// Grant, client and auto-registration operations: dmsDeleteClient, dmsAddClient,
// dmsCancelGrant, dmsGrantClient, cuDeviceGrant, cuCancelGrant and funAddAutoRegCamera.
#include "net/CFLCatalogueBase.h"

namespace tavix::net {

// The client is identified by two numbers, and the layout writes session before clientid.
class CFLDeleteDMSClientRequest : public CFLFormRequest {
 public:
  CFLDeleteDMSClientRequest();
  uint32_t clientid = 0;
  uint32_t session = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.U32("session", session);
  }
};

class CFLAddDMSClientRequest : public CFLFormRequest {
 public:
  CFLAddDMSClientRequest();
  uint32_t clientid = 0;
  uint32_t token = 0;
  // At most 63 characters are kept on decode, one less than the capacity.
  std::string clientname;  // 64 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.U32("token", token);
    b.Text("clientname", clientname, 64);
  }
};

// Works like the delete request with a cameraid added, so it names one camera as well as the
// session and client.
class CFLCancelGrantRequest : public CFLFormRequest {
 public:
  CFLCancelGrantRequest();
  uint32_t session = 0;
  uint32_t clientid = 0;
  std::string cameraid;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("session", session);
    b.U32("clientid", clientid);
    b.Text("cameraid", cameraid, 32);
  }
};

// The grant layout of dmsGrantClient and cuDeviceGrant; channel flags travel as '0'/'1'.
class CFLGrantBody : public CFLFormRequest {
 public:
  uint32_t clientid = 0;
  std::string id;  // 32 bytes
  uint8_t level = 0;
  uint8_t ptzRight = 0;
  // The binder accepts exactly 256 elements, so another array size would not compile. The array
  // starts cleared, which is written as "0".
  uint8_t ptzChannel[256] = {};
  uint8_t configRight = 0;
  uint8_t configChannel[256] = {};
  uint8_t alarmRight = 0;
  uint8_t alarmChannel[256] = {};
  uint8_t statusRight = 0;
  uint8_t videoRight = 0;
  uint8_t videoChannel[256] = {};
  uint8_t diskspace = 0;
  uint8_t diskfailed = 0;
  // Part of the layout like the other members, so it is written and read and cannot be dropped
  // from this class alone.
  uint32_t reserved = 0;

 protected:
  explicit CFLGrantBody(int32_t operationId);
  // Each right is a number of its own beside its channel mask; neither is derived from the other
  // here. statusRight has no mask.
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.Text("id", id, 32);
    b.U8("level", level);
    b.U8("ptzRight", ptzRight);
    // A received mask shorter than 256 characters changes just the leading flags, so decoding into
    // a reused object can leave earlier flags set.
    b.Mask256("ptzChannel", ptzChannel);
    b.U8("configRight", configRight);
    b.Mask256("configChannel", configChannel);
    b.U8("alarmRight", alarmRight);
    b.Mask256("alarmChannel", alarmChannel);
    b.U8("statusRight", statusRight);
    b.U8("videoRight", videoRight);
    b.Mask256("videoChannel", videoChannel);
    b.U8("diskspace", diskspace);
    b.U8("diskfailed", diskfailed);
    b.U32("reserved", reserved);
  }
};
class CFLGrantClientRequest : public CFLGrantBody {
 public:
  CFLGrantClientRequest() : CFLGrantBody(61) {}
};
// Same body as operation 61, but its reply differs: it also carries addresses, ports and a token.
class CFLCUDeviceGrantRequest : public CFLGrantBody {
 public:
  CFLCUDeviceGrantRequest() : CFLGrantBody(67) {}
};

// The single pair "session" (cuCancelGrant; stopPlayback uses the same body).
class CFLSessionOnlyRequest : public CFLFormRequest {
 public:
  uint32_t session = 0;

 protected:
  // Protected, with the number as parameter, so that other operations can reuse the one-key body.
  explicit CFLSessionOnlyRequest(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override { b.U32("session", session); }
};
class CFLCUCancelGrantRequest : public CFLSessionOnlyRequest {
 public:
  CFLCUCancelGrantRequest() : CFLSessionOnlyRequest(88) {}
};

// The fields are bound in the order the layout writes them, though only the names have to match.
class CFLAddAutoRegCameraRequest : public CFLFormRequest {
 public:
  CFLAddAutoRegCameraRequest();
  std::string cameraid;  // 32 bytes
  uint32_t devtype = 0;
  std::string devip;  // 20 bytes
  // Bound as 32 bits, so a received value above 65535 is not cut here, unlike devport in
  // CFLAddDMSClientResponse.
  uint32_t devport = 0;
  std::string username;  // 64 bytes
  std::string userpsw;   // 64 bytes
  uint32_t streamtype = 0;
  uint32_t protocol = 0;
  uint32_t keyframe = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    b.U32("devtype", devtype);
    b.Text("devip", devip, 20);
    b.U32("devport", devport);
    b.Text("username", username, 64);
    b.Text("userpsw", userpsw, 64);
    b.U32("streamtype", streamtype);
    b.U32("protocol", protocol);
    b.U32("keyframe", keyframe);
  }
};

// Carries two address and port pairs, ip with port and devip with devport, under separate keys.
class CFLAddDMSClientResponse : public CFLXmlResponse {
 public:
  CFLAddDMSClientResponse();
  std::string ip;  // 20 bytes
  uint16_t port = 0;
  std::string devip;  // 20 bytes
  uint16_t devport = 0;
  uint8_t prot = 0;
  uint32_t session = 0;
  // This and token are optional in the reply layout, so zero may simply mean that the key was not
  // present in a reply read into a new object.
  uint32_t clientid = 0;
  uint32_t token = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("ip", ip, 20);
    b.U16("port", port);
    b.Text("devip", devip, 20);
    b.U16("devport", devport);
    b.U8("prot", prot);
    b.U32("session", session);
    b.U32("clientid", clientid);
    b.U32("token", token);
  }
};

// Binds session alone, although its layout also lists useless.
class CFLGrantClientResponse : public CFLXmlResponse {
 public:
  CFLGrantClientResponse();
  uint32_t session = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.U32("session", session); }
};

class CFLCUDeviceGrantResponse : public CFLXmlResponse {
 public:
  CFLCUDeviceGrantResponse();
  uint32_t session = 0;
  std::string ip;  // 20 bytes
  uint16_t port = 0;
  uint32_t token = 0;
  std::string devip;  // 20 bytes
  // Wider than port above, which keeps 16 bits: a received 65536 stays 65536 here but would become
  // 0 there.
  uint32_t devport = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("session", session);
    b.Text("ip", ip, 20);
    b.U16("port", port);
    b.U32("token", token);
    b.Text("devip", devip, 20);
    b.U32("devport", devport);
  }
};

// Its port is 32 bits wide, and port and time stay zero in a new object if the reply leaves out
// these optional keys.
class CFLAddAutoRegCameraResponse : public CFLXmlResponse {
 public:
  CFLAddAutoRegCameraResponse();
  std::string ip;  // 20 bytes
  uint32_t port = 0;
  uint32_t time = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("ip", ip, 20);
    b.U32("port", port);
    b.U32("time", time);
  }
};

// These replies have no fields of their own, and their numbers match the requests 58, 60 and 88
// above.
CFL_DEFAULT_REPLY_CLASS(CFLDeleteDMSClientResponse, 58);
CFL_DEFAULT_REPLY_CLASS(CFLCancelGrantResponse, 60);
CFL_DEFAULT_REPLY_CLASS(CFLCUCancelGrantResponse, 88);

}  // namespace tavix::net
