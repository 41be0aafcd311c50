#pragma once
// Matrix operations: cuStopMatrix, cuStartMatrix, stopMatrix, startMatrix, cuCloseMatrix
// and closeMatrix.
#include <vector>

#include "net/CFLCatalogueBase.h"

namespace tavix::net {

class CFLCUMatrixStopRequest : public CFLFormRequest {
 public:
  CFLCUMatrixStopRequest();
  uint32_t clientid = 0;
  uint32_t session = 0;
  uint32_t matrixId = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.U32("session", session);
    b.U32("matrixId", matrixId);
  }
};

class CFLMatrixStopRequest : public CFLFormRequest {
 public:
  CFLMatrixStopRequest();
  uint32_t clientid = 0;
  uint32_t matrixId = 0;
  uint32_t session = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.U32("matrixId", matrixId);
    b.U32("session", session);
  }
};

// The close body of cuCloseMatrix and closeMatrix; the 32 output flags travel as a mask.
class CFLMatrixCloseBody : public CFLFormRequest {
 public:
  uint32_t clientid = 0;
  uint32_t matrixId = 0;
  uint8_t output[32] = {};

 protected:
  explicit CFLMatrixCloseBody(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.U32("matrixId", matrixId);
    b.Mask32("output", output);
  }
};
class CFLCUMatrixCloseRequest : public CFLMatrixCloseBody {
 public:
  CFLCUMatrixCloseRequest() : CFLMatrixCloseBody(95) {}
};
class CFLMatrixCloseRequest : public CFLMatrixCloseBody {
 public:
  CFLMatrixCloseRequest() : CFLMatrixCloseBody(96) {}
};

// The fields of a start request; the body is prepared by the sender (no URL is built).
class CFLMatrixStartBody : public CFLMessageRequest {
 public:
  int Encode() override;                               // the HTTP encoder only
  int Decode(const char* text, int length) override;  // checks the message is whole

  uint32_t clientid = 0;
  uint32_t matrixId = 0;
  uint8_t output[32] = {};

 protected:
  explicit CFLMatrixStartBody(int32_t operationId) : CFLMessageRequest(operationId) {}
};

// cuStartMatrix: "clientid=..&matrixId=..&output=..&task=<text>" in a zeroed buffer of
// task length + 1024 bytes, sent like the cuSaveData form.
class CFLCUMatrixStartRequest : public CFLMatrixStartBody {
 public:
  CFLCUMatrixStartRequest() : CFLMatrixStartBody(90) {}

  void SetData(int length, const char* text);
  // 0, or -1 when a length is set without text.
  int BuildForm();
  const char* GetBody() const { return form_.empty() ? nullptr : form_.data(); }
  int GetBodyLength() const { return static_cast<int>(form_.size()); }
  // Gives the form to the HTTP part (content type 5, length the buffer size) and encodes;
  // from 8192 bytes on the sender sends GetBody after the head. 0, or -1 without a form.
  int EncodeWithForm();
  int TaskLength() const { return taskLength_; }

 private:
  int32_t taskLength_ = 0;
  std::vector<char> task_;  // text + NUL, or empty
  std::vector<char> form_;
};

class CFLMatrixStartRequest : public CFLMatrixStartBody {
 public:
  CFLMatrixStartRequest() : CFLMatrixStartBody(92) {}
};

class CFLCUMatrixStartResponse : public CFLXmlResponse {
 public:
  CFLCUMatrixStartResponse();
  uint32_t session = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.U32("session", session); }
};

class CFLMatrixStartResponse : public CFLXmlResponse {
 public:
  CFLMatrixStartResponse();
  uint32_t session = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.U32("session", session); }
};

CFL_DEFAULT_REPLY_CLASS(CFLCUMatrixStopResponse, 89);
CFL_DEFAULT_REPLY_CLASS(CFLMatrixStopResponse, 91);
CFL_DEFAULT_REPLY_CLASS(CFLMatrixCloseResponse, 96);

}  // namespace tavix::net
