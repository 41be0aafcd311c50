#pragma once
// Client-unit session and video operations: cuSessPrepare, cuLogin, cuLogout, cuHeartbeat,
// cuRequestVideo, cuChangePassword, cuFunMessage, cuGetUserGroups, cuUploadMonitorPlay,
// cuStopVideo and cuConnectToDMS.
#include <vector>

#include "net/CFLCameraClientDvrOperations.h"
#include "net/CFLCatalogueBase.h"
#include "net/CFLRecordPlaybackOperations.h"

namespace tavix::net {

class CFLCUSessionPrepareRequest : public CFLFormRequest {
 public:
  CFLCUSessionPrepareRequest();
  std::string username;  // 64 bytes
  uint32_t id = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("username", username, 64);
    b.U32("id", id);
  }
};

class CFLCULoginRequest : public CFLFormRequest {
 public:
  CFLCULoginRequest();
  std::string username;  // 64 bytes
  uint32_t id = 0;
  std::string password;  // 64 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("username", username, 64);
    b.U32("id", id);
    b.Text("password", password, 64);
  }
};

class CFLCULogoutRequest : public CFLIdBodyRequest {
 public:
  CFLCULogoutRequest() : CFLIdBodyRequest(42) {}
};

class CFLCUHeartBeatRequest : public CFLFormRequest {
 public:
  CFLCUHeartBeatRequest();
  uint32_t id = 0;
  uint32_t expires = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.U32("expires", expires);
  }
};

class CFLCUVideoRequest : public CFLFormRequest {
 public:
  CFLCUVideoRequest();
  std::string cameraid;  // 32 bytes
  uint32_t type = 0;
  uint32_t streamtype = 0;
  std::string msg1;  // 256 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    b.U32("type", type);
    b.U32("streamtype", streamtype);
    b.Text("msg1", msg1, 256);
  }
};

class CFLCUChangePasswordRequest : public CFLFormRequest {
 public:
  CFLCUChangePasswordRequest();
  uint32_t unitId = 0;
  std::string oldpassword;  // 64 bytes
  std::string newpassword;  // 64 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("unitId", unitId);
    b.Text("oldpassword", oldpassword, 64);
    b.Text("newpassword", newpassword, 64);
  }
};

class CFLCUMessageRequest : public CFLFormRequest {
 public:
  CFLCUMessageRequest();
  int16_t code = 0;
  uint8_t fromtype = 0;
  uint8_t totype = 0;
  uint32_t param1 = 0;
  uint32_t param2 = 0;
  std::string msg1;  // 256 bytes
  std::string msg2;  // 256 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.S16("code", code);
    b.U8("fromtype", fromtype);
    b.U8("totype", totype);
    b.U32("param1", param1);
    b.U32("param2", param2);
    b.Text("msg1", msg1, 256);
    b.Text("msg2", msg2, 256);
  }
};

// cuGetUserGroups: GET with the single pair "id" in the URL's query and an empty body.
class CFLCUGetUsergroupRequest : public CFLMessageRequest {
 public:
  CFLCUGetUsergroupRequest() : CFLMessageRequest(48) { method = kMethodGet; }
  int Encode() override;
  // -1 as well when the URL holds no "?".
  int Decode(const char* text, int length) override;
  void BindFields(CFLFieldBinder& b) override { b.U32("id", id); }
  std::string CarriedKeys() const override { return "id"; }

  uint32_t id = 0;
};

// cuUploadMonitorPlay: sent with whatever URL and body the caller prepared.
class CFLCUUploadMonitorRequest : public CFLMessageRequest {
 public:
  CFLCUUploadMonitorRequest() : CFLMessageRequest(49) {}
  int Encode() override;
  int Decode(const char* text, int length) override;

  std::vector<char> data;
  std::vector<char> encoded;
};

class CFLCUStopVideoRequest : public CFLSessionUselessRequest {
 public:
  CFLCUStopVideoRequest() : CFLSessionUselessRequest(50) {}
};

class CFLCUConnectToDMSRequest : public CFLFormRequest {
 public:
  CFLCUConnectToDMSRequest();
  uint32_t clientid = 0;
  uint32_t token = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.U32("token", token);
  }
};

class CFLCUSessionPrepareResponse : public CFLSessionReplyResponse {
 public:
  CFLCUSessionPrepareResponse() : CFLSessionReplyResponse(40) {}
};
class CFLCUConnectToDMSResponse : public CFLSessionReplyResponse {
 public:
  CFLCUConnectToDMSResponse() : CFLSessionReplyResponse(66) {}
};

class CFLCULoginResponse : public CFLXmlResponse {
 public:
  CFLCULoginResponse();
  uint32_t id = 0;
  std::string sessionkey;  // 16 bytes
  uint32_t time = 0;
  std::string addr;  // 20 bytes
  uint32_t expires = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("id", id);
    b.Text("sessionkey", sessionkey, 16);
    b.U32("time", time);
    b.Text("addr", addr, 20);
    b.U32("expires", expires);
  }
};

class CFLCUHeartBeatResponse : public CFLXmlResponse {
 public:
  CFLCUHeartBeatResponse();
  uint32_t unit = 0;
  uint32_t time = 0;
  uint32_t expires = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("unit", unit);
    b.U32("time", time);
    b.U32("expires", expires);
  }
};

class CFLCUVideoResponse : public CFLXmlResponse {
 public:
  CFLCUVideoResponse();
  int16_t rate = 0;
  uint32_t protocol = 0;
  std::string ip;  // 20 bytes (read up to 15 characters)
  int16_t port = 0;
  int8_t stum = 0;
  int16_t stumport = 0;
  std::string url;  // 256 bytes
  int16_t type = 0;
  int16_t manufacturer = 0;
  int16_t model = 0;
  std::string username;  // 64 bytes
  std::string password;  // 64 bytes
  uint32_t session = 0;
  uint32_t token = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.S16("rate", rate);
    b.U32("protocol", protocol);
    b.Text("ip", ip, 16);
    b.S16("port", port);
    b.S8("stum", stum);
    b.S16("stumport", stumport);
    b.Text("url", url, 256);
    b.S16("type", type);
    b.S16("manufacturer", manufacturer);
    b.S16("model", model);
    b.Text("username", username, 64);
    b.Text("password", password, 64);
    b.U32("session", session);
    b.U32("token", token);
  }
};

// cuGetUserGroups reply: <groups> with up to 32 <groupid> elements.
class CFLCUGetUsergroupResponse : public CFLMessageResponse {
 public:
  static constexpr uint32_t kMaxGroups = 32;
  CFLCUGetUsergroupResponse() : CFLMessageResponse(48) {}
  int Encode() override;
  int Decode(const char* text, int length) override;

  uint32_t count = 0;
  uint32_t groups[kMaxGroups] = {};
};

CFL_DEFAULT_REPLY_CLASS(CFLCULogoutResponse, 42);
CFL_DEFAULT_REPLY_CLASS(CFLCUChangePasswordResponse, 46);
CFL_DEFAULT_REPLY_CLASS(CFLCUMessageResponse, 47);
CFL_DEFAULT_REPLY_CLASS(CFLCUUploadMonitorResponse, 49);
CFL_DEFAULT_REPLY_CLASS(CFLCUStopVideoResponse, 50);

}  // namespace tavix::net
