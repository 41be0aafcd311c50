#pragma once
// The host's callbacks a configuration control holds: the get and save callbacks of its
// records and the configuration-value callback. The control's register members set them on
// the UI thread; its device calls, which run on the control's device-call worker, copy a
// record under the lock and call it outside the lock.
#include <mutex>
#include <string>

#include "platform/com/ParamdeskContract.h"

namespace tavix::configkit {

class HostCallbacks {
 public:
  void SetGet(const ParmCallbackRecord& record);
  void SetSave(const ParmCallbackRecord& record);
  void SetConfigValue(const ConfigValueRecord& record);
  ParmCallbackRecord Get() const;
  ParmCallbackRecord Save() const;
  // The host's value of the key in the section, read into a zeroed buffer of 2048 bytes up
  // to its first NUL; empty without a callback.
  std::string ConfigValue(const std::string& section, const std::string& key) const;

 private:
  // Guards get_, save_ and configValue_.
  mutable std::mutex mutex_;
  ParmCallbackRecord get_;
  ParmCallbackRecord save_;
  ConfigValueRecord configValue_;
};

}  // namespace tavix::configkit
