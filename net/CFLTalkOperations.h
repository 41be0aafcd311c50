/*
 * Declares the bodies of the talk messages, with members bound to their keys in BindOwn. The two
 * stop requests share one body and differ in their number, while the two start requests are
 * separate because only startTalk also carries the device's address and login.
 */
#pragma once
// Talk operations: cuStartTalk, cuStopTalk, startTalk and stopTalk.
#include "net/CFLCatalogueBase.h"

namespace tavix::net {

class CFLCUStartTalkRequest : public CFLFormRequest {
 public:
  CFLCUStartTalkRequest();
  std::string cameraid;  // 32 bytes
  uint32_t autiotype = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    // The spelling autiotype is the key itself and recurs in the layouts, so correcting it here
    // alone would break the match.
    b.U32("autiotype", autiotype);
  }
};

// cameraid and session of cuStopTalk and stopTalk.
class CFLStopTalkBody : public CFLFormRequest {
 public:
  std::string cameraid;  // 32 bytes
  uint32_t session = 0;

 protected:
  // Protected, so the body is built through a subclass that supplies 99 or 101.
  explicit CFLStopTalkBody(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    b.U32("session", session);
  }
};
class CFLCUStopTalkRequest : public CFLStopTalkBody {
 public:
  CFLCUStopTalkRequest() : CFLStopTalkBody(99) {}
};
class CFLStopTalkRequest : public CFLStopTalkBody {
 public:
  CFLStopTalkRequest() : CFLStopTalkBody(101) {}
};

class CFLStartTalkRequest : public CFLFormRequest {
 public:
  CFLStartTalkRequest();
  std::string cameraid;  // 32 bytes
  std::string devip;     // 20 bytes
  // Held and bound as a 32-bit number, unlike the 16-bit ports of the session operations, so U32
  // has to stay in BindOwn.
  uint32_t devport = 0;
  std::string username;  // 64 bytes
  std::string userpsw;   // 64 bytes
  uint32_t autiotype = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    b.Text("devip", devip, 20);
    b.U32("devport", devport);
    b.Text("username", username, 64);
    b.Text("userpsw", userpsw, 64);
    b.U32("autiotype", autiotype);
  }
};

class CFLCUStartTalkResponse : public CFLXmlResponse {
 public:
  CFLCUStartTalkResponse();
  std::string url;  // 256 bytes
  uint32_t token = 0;
  uint32_t session = 0;
  uint32_t autiotype = 0;
  // The reply layout marks this element and auSampleRate as optional, which is why both start from
  // a usable value and not from zero.
  uint32_t audiobit = 8;
  uint32_t auSampleRate = 8000;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("url", url, 256);
    b.U32("token", token);
    b.U32("session", session);
    b.U32("autiotype", autiotype);
    b.U32("audiobit", audiobit);
    b.U32("auSampleRate", auSampleRate);
  }
};

class CFLStartTalkResponse : public CFLXmlResponse {
 public:
  CFLStartTalkResponse();
  std::string cameraid;  // 32 bytes
  std::string url;       // 256 bytes
  uint32_t token = 0;
  uint32_t session = 0;
  uint32_t autiotype = 0;
  uint32_t audiobit = 8;
  uint32_t auSampleRate = 8000;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("cameraid", cameraid, 32);
    b.Text("url", url, 256);
    b.U32("token", token);
    b.U32("session", session);
    b.U32("autiotype", autiotype);
    b.U32("audiobit", audiobit);
    b.U32("auSampleRate", auSampleRate);
  }
};

// Returns the camera's id, which the default reply of cuStopTalk does not declare, hence a class
// of its own.
class CFLStopTalkResponse : public CFLXmlResponse {
 public:
  CFLStopTalkResponse();
  std::string cameraid;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.Text("cameraid", cameraid, 32); }
};

CFL_DEFAULT_REPLY_CLASS(CFLCUStopTalkResponse, 99);

}  // namespace tavix::net
