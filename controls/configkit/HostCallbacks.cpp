/*
 * Stores the host's callback records under one mutex and hands out copies, so that registration
 * and device calls may come from different threads. The configuration value is fetched by calling
 * the host with a fixed buffer.
 */
#include "controls/configkit/HostCallbacks.h"

namespace tavix::configkit {

namespace {
constexpr size_t kConfigValueBytes = 2048;
}

void HostCallbacks::SetGet(const ParmCallbackRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  get_ = record;
}

void HostCallbacks::SetSave(const ParmCallbackRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  save_ = record;
}

void HostCallbacks::SetConfigValue(const ConfigValueRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  configValue_ = record;
}

ParmCallbackRecord HostCallbacks::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return get_;
}

ParmCallbackRecord HostCallbacks::Save() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return save_;
}

std::string HostCallbacks::ConfigValue(const std::string& section, const std::string& key) const {
  // Only the pointer is copied under the lock; a callback that registers again would otherwise
  // block on the mutex its own thread holds.
  ConfigValueBackcall callback = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    callback = configValue_.callback;
  }
  if (!callback) return {};
  std::string buffer(kConfigValueBytes, '\0');
  callback(buffer.data(), static_cast<int32_t>(buffer.size()), section.c_str(), key.c_str());
  // Ends the text even if the host filled the whole buffer, so the length search stays inside it
  // and the value has at most 2047 bytes.
  buffer[buffer.size() - 1] = '\0';
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace tavix::configkit
