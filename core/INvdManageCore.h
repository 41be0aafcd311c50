#pragma once
// What the decoder list editor needs of the core: the running decoder list, fresh lists
// for the operators' files, decoder logins and the operator store.
#include <memory>
#include <string>
#include <vector>

#include "config/UserInfo.h"
#include "core/decoders/CNvdManager.h"

namespace tavix {

class INvdManageCore {
 public:
  virtual ~INvdManageCore() = default;
  // The client's own decoder manager (locks internally; any thread).
  virtual CNvdManager& Decoders() = 0;
  // A new, empty manager set up as the client's (SDK, resolver, sealing key), limited to
  // the configured maximum; for editing one operator's file.
  virtual std::unique_ptr<CNvdManager> MakeDecoderList() = 0;
  // Logs a decoder of the running list in and announces it; blocks on the decoder.
  virtual int LoginDecoder(int id) = 0;
  // Logs out the login a record describes; blocks on the decoder.
  virtual int LogoutDecoderRecord(const NvdDeviceInfo& decoder) = 0;
  virtual UserInfo CurrentUser() = 0;
  virtual int ListUsers(std::vector<UserInfo>& out) = 0;
  // One operation-log line (type 0, sub type 2) with the text.
  virtual void WriteOperationLog(const std::string& text) = 0;
};

}  // namespace tavix
