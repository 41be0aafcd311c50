#pragma once
// Camera, client and DVR management operations: addCamera, deleteCamera, suspendCamera,
// resumeCamera, addClient, deleteClient, suspendClient, resumeClient, addDvr, deleteDvr,
// suspendDvr and resumeDvr.
#include "net/CFLCatalogueBase.h"

namespace tavix::net {

class CFLAddCameraRequest : public CFLFormRequest {
 public:
  CFLAddCameraRequest();
  std::string cameraid;  // 32 bytes
  uint32_t devtype = 0;
  std::string devip;  // 16 bytes
  uint16_t devport = 0;
  std::string username;  // 64 bytes
  std::string userpsw;   // 64 bytes
  uint32_t streamtype = 0;
  uint32_t prot = 0;
  uint32_t keyframe = 0;
  std::string url;  // 256 bytes
  uint32_t token = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    b.U32("devtype", devtype);
    b.Text("devip", devip, 16);
    b.U16("devport", devport);
    b.Text("username", username, 64);
    b.Text("userpsw", userpsw, 64);
    b.U32("streamtype", streamtype);
    b.U32("prot", prot);
    b.U32("keyframe", keyframe);
    b.Text("url", url, 256);
    b.U32("token", token);
  }
};

// The camera session body of deleteCamera, suspendCamera and resumeCamera.
class CFLCameraSessionRequest : public CFLFormRequest {
 public:
  uint32_t cameraSessionId = 0;

 protected:
  explicit CFLCameraSessionRequest(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override { b.U32("cameraSessionId", cameraSessionId); }
};
class CFLDeleteCameraRequest : public CFLCameraSessionRequest {
 public:
  CFLDeleteCameraRequest() : CFLCameraSessionRequest(5) {}
};
class CFLSuspendCameraRequest : public CFLCameraSessionRequest {
 public:
  CFLSuspendCameraRequest() : CFLCameraSessionRequest(6) {}
};
class CFLResumeCameraRequest : public CFLCameraSessionRequest {
 public:
  CFLResumeCameraRequest() : CFLCameraSessionRequest(7) {}
};

class CFLAddClientRequest : public CFLFormRequest {
 public:
  CFLAddClientRequest();
  uint32_t clienttype = 0;
  std::string clientname;  // 64 bytes
  std::string clientip;    // 16 bytes
  uint16_t clientport = 0;
  uint32_t prot = 0;
  uint32_t clientid = 0;
  uint32_t token = 0;
  uint32_t cameraSessionId = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clienttype", clienttype);
    b.Text("clientname", clientname, 64);
    b.Text("clientip", clientip, 16);
    b.U16("clientport", clientport);
    b.U32("prot", prot);
    b.U32("clientid", clientid);
    b.U32("token", token);
    b.U32("cameraSessionId", cameraSessionId);
  }
};

// The client session body of deleteClient, suspendClient and resumeClient.
class CFLClientSessionRequest : public CFLFormRequest {
 public:
  uint32_t clientSessionId = 0;

 protected:
  explicit CFLClientSessionRequest(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override { b.U32("clientSessionId", clientSessionId); }
};
class CFLDeleteClientRequest : public CFLClientSessionRequest {
 public:
  CFLDeleteClientRequest() : CFLClientSessionRequest(9) {}
};
class CFLSuspendClientRequest : public CFLClientSessionRequest {
 public:
  CFLSuspendClientRequest() : CFLClientSessionRequest(10) {}
};
class CFLResumeClientRequest : public CFLClientSessionRequest {
 public:
  CFLResumeClientRequest() : CFLClientSessionRequest(11) {}
};

class CFLAddDvrRequest : public CFLFormRequest {
 public:
  CFLAddDvrRequest();
  std::string id;        // 32 bytes
  std::string provider;  // 8 bytes
  std::string model;     // 16 bytes
  std::string ip;        // 20 bytes
  uint32_t port = 0;
  std::string username;  // 64 bytes
  std::string userpsw;   // 64 bytes
  uint32_t streamtype = 0;
  uint32_t devtype = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.Text("provider", provider, 8);
    b.Text("model", model, 16);
    b.Text("ip", ip, 20);
    b.U32("port", port);
    b.Text("username", username, 64);
    b.Text("userpsw", userpsw, 64);
    b.U32("streamtype", streamtype);
    b.U32("devtype", devtype);
  }
};

// The shared id request body: the single pair "id".
class CFLIdBodyRequest : public CFLFormRequest {
 public:
  uint32_t id = 0;

 protected:
  explicit CFLIdBodyRequest(int32_t operationId, bool urlQuery = false);
  void BindOwn(CFLFieldBinder& b) override { b.U32("id", id); }
};
class CFLDeleteDvrRequest : public CFLIdBodyRequest {
 public:
  CFLDeleteDvrRequest() : CFLIdBodyRequest(55) {}
};
class CFLSuspendDvrRequest : public CFLIdBodyRequest {
 public:
  CFLSuspendDvrRequest() : CFLIdBodyRequest(56) {}
};
class CFLResumeDvrRequest : public CFLIdBodyRequest {
 public:
  CFLResumeDvrRequest() : CFLIdBodyRequest(57) {}
};

class CFLAddCameraResponse : public CFLXmlResponse {
 public:
  CFLAddCameraResponse();
  std::string url;  // 256 bytes
  uint32_t cameraSessionId = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("url", url, 256);
    b.U32("cameraSessionId", cameraSessionId);
  }
};

class CFLAddClientResponse : public CFLXmlResponse {
 public:
  CFLAddClientResponse();
  uint32_t clientSessionId = 0;
  uint32_t token = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientSessionId", clientSessionId);
    b.U32("token", token);
  }
};

// The shared session reply body: the single element "session".
class CFLSessionReplyResponse : public CFLXmlResponse {
 public:
  uint32_t session = 0;

 protected:
  explicit CFLSessionReplyResponse(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override { b.U32("session", session); }
};
class CFLAddDvrResponse : public CFLSessionReplyResponse {
 public:
  CFLAddDvrResponse() : CFLSessionReplyResponse(54) {}
};

CFL_DEFAULT_REPLY_CLASS(CFLDeleteCameraResponse, 5);
CFL_DEFAULT_REPLY_CLASS(CFLSuspendCameraResponse, 6);
CFL_DEFAULT_REPLY_CLASS(CFLResumeCameraResponse, 7);
CFL_DEFAULT_REPLY_CLASS(CFLDeleteClientResponse, 9);
CFL_DEFAULT_REPLY_CLASS(CFLSuspendClientResponse, 10);
CFL_DEFAULT_REPLY_CLASS(CFLResumeClientResponse, 11);
CFL_DEFAULT_REPLY_CLASS(CFLDeleteDvrResponse, 55);
CFL_DEFAULT_REPLY_CLASS(CFLSuspendDvrResponse, 56);
CFL_DEFAULT_REPLY_CLASS(CFLResumeDvrResponse, 57);

}  // namespace tavix::net
