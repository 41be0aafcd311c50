/*
 * Joins one plug-in device to the listener that serves its clients. Opening creates the plug-in
 * object and the listener, stores address and credentials, then opens the device; the listener
 * starts at once or when the device reports itself online. Client packets go to the plug-in
 * through ParseCommand and SendToDevice, and device data returns through DeliverToClients. lock_
 * serialises opening, closing and status queries, stateMutex_ orders state reports against Close,
 * and configMutex_ guards the address and credentials.
 */
#include "libs/relayhub/internal/CProxyDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "libs/relayhub/net/CLockGuard.h"
#include "platform/Log.h"

namespace tavix::relayhub {

using relaynet::CLockGuard;

namespace {

// A text field of a record: up to its NUL, never past the field.
std::string FieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

}  // namespace

CProxyDevice::CProxyDevice(relaynet::CNetEngine* engine, EventCallback callback, void* context)
    : engine_(engine), callback_(callback), context_(context) {}

// Close comes first so that later state reports are ignored and the listener is stopped before
// anything is destroyed.
CProxyDevice::~CProxyDevice() {
  Close();
  CLockGuard guard(lock_, true);
  // The plug-in object first: it waits for running callbacks, which may still reach the
  // listener.
  plugin_.reset();
  listener_.reset();
}

// fetch_sub returns the count before the decrement, so 1 means this was the last reference. After
// true the object is gone and must not be touched.
bool CProxyDevice::Release() {
  if (refs_.fetch_sub(1) != 1) return false;
  delete this;
  return true;
}

// Undoes a partly finished open; the caller holds lock_. The plug-in object goes before the
// listener, since its callbacks may still use it.
void CProxyDevice::Discard() {
  if (plugin_ && plugin_->opened() && !pluginClosed_) plugin_->CloseDevice();
  pluginClosed_ = true;
  plugin_.reset();
  if (listener_) listener_->Stop();
  listener_.reset();
  open_ = false;
  listening_ = false;
}

// Works once per object: Close keeps the plug-in and listener, so opening again afterwards returns
// PROXY_ERROR_BAD_ARGUMENT. A failure after creating the plug-in object goes through Discard, so
// no half-open device remains.
uint32_t CProxyDevice::Open(int kind, const PluginDeviceRecord& record, const std::string& ip, uint16_t port) {
  CLockGuard guard(lock_, true);
  if (plugin_ || listener_) return PROXY_ERROR_BAD_ARGUMENT;
  plugin_ = CDevicePlugin::Create(kind, this);
  if (!plugin_) return PROXY_ERROR_NO_MEMORY;
  // The listener exists before the plug-in can report the device online.
  listener_.reset(new (std::nothrow) CProxyListener(engine_, this));
  if (!listener_) {
    Discard();
    return PROXY_ERROR_NO_MEMORY;
  }
  listener_->registry().SetLoginTimeoutMs(loginTimeoutMs_.load());
  {
    // Stored before the plug-in opens, because an online report may arrive during the open, and
    // both the listener start and client logins read these values.
    std::lock_guard<std::mutex> lock(configMutex_);
    listenIp_ = ip;
    listenPort_ = port;
    user_ = FieldText(record.userName, sizeof record.userName);
    password_ = FieldText(record.password, sizeof record.password);
  }
  if (plugin_->OpenDevice(&record, record.registrationPort, record.userName, record.password, record.deviceId) < 0) {
    Discard();
    return PROXY_ERROR_OPEN_FAILED;
  }
  // This kind does not listen yet; OnDeviceState starts the listener when the device reports
  // itself online.
  if (kind == static_cast<int>(PluginKind::Enrollee)) return 0;
  if (listener_->Start(ip, port) < 0) {
    Discard();
    return PROXY_ERROR_LISTEN_FAILED;
  }
  open_ = true;
  listening_ = true;
  // Zeroed so that a plug-in giving no answer leaves info_ at 0, which makes QueryStatus ask
  // again.
  int32_t words[kPluginDeviceInfoWords] = {};
  plugin_->GetDeviceInfo(words);
  info_ = words[0];
  return 0;
}

// Opens the Enrollee kind from several records; client logins are checked against the name and
// password of the first. Success means only that the plug-in accepted the open: the listener waits
// for the online report.
uint32_t CProxyDevice::OpenEx(const PluginDeviceRecord* records, int32_t count, const std::string& ip,
                              uint16_t port) {
  if (records == nullptr || count < 1) return PROXY_ERROR_BAD_ARGUMENT;
  CLockGuard guard(lock_, true);
  if (plugin_ || listener_) return PROXY_ERROR_BAD_ARGUMENT;
  plugin_ = CDevicePlugin::Create(static_cast<int>(PluginKind::Enrollee), this);
  if (!plugin_) return PROXY_ERROR_NO_MEMORY;
  listener_.reset(new (std::nothrow) CProxyListener(engine_, this));
  if (!listener_) {
    Discard();
    return PROXY_ERROR_NO_MEMORY;
  }
  listener_->registry().SetLoginTimeoutMs(loginTimeoutMs_.load());
  {
    std::lock_guard<std::mutex> lock(configMutex_);
    listenIp_ = ip;
    listenPort_ = port;
    user_ = FieldText(records[0].userName, sizeof records[0].userName);
    password_ = FieldText(records[0].password, sizeof records[0].password);
  }
  if (plugin_->OpenDeviceEx(records, count) < 0) {
    Discard();
    return PROXY_ERROR_OPEN_FAILED;
  }
  return 0;
}

// May be called repeatedly, as the destructor does: pluginClosed_ keeps the plug-in device from
// being closed twice. Clients are stopped before the device they talk to. The objects themselves
// stay until destruction, so callbacks still under way find them.
void CProxyDevice::Close() {
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    closed_ = true;  // later state reports change nothing
  }
  CLockGuard guard(lock_, true);
  if (listener_) listener_->Stop();
  listening_ = false;
  if (plugin_ && plugin_->opened() && !pluginClosed_) plugin_->CloseDevice();
  pluginClosed_ = true;
  open_ = false;
}

// The lock is exclusive although this is a query, because it may fill info_. Once non-zero, info_
// is kept and the plug-in is not asked again.
void CProxyDevice::QueryStatus(ProxyDeviceStatus* status) {
  if (status == nullptr) return;
  std::memset(status, 0, sizeof *status);
  CLockGuard guard(lock_, true);
  status->deviceOpen = open_ ? 1 : 0;
  status->listening = listening_ ? 1 : 0;
  if (info_ == 0 && plugin_ && !pluginClosed_) {
    // A plug-in that answers 0 is asked again on every query.
    int32_t words[kPluginDeviceInfoWords] = {};
    plugin_->GetDeviceInfo(words);
    info_ = words[0];
  }
  status->deviceInfo = info_;
  if (!listener_) return;
  const auto clients = listener_->ListClients(PROXY_MAX_CLIENTS);
  const size_t n = std::min<size_t>(clients.size(), PROXY_MAX_CLIENTS);
  for (size_t i = 0; i < n; ++i) {
    const std::string& ip = clients[i].ip;
    // Copies at most one byte less than the field, so the zero from the memset ends the text even
    // when an address is cut.
    std::memcpy(status->clients[i].ip, ip.data(), std::min(ip.size(), sizeof status->clients[i].ip - 1));
    status->clients[i].port = clients[i].port;
  }
  status->clientCount = static_cast<int32_t>(n);
}

int CProxyDevice::Heartbeat() {
  CDevicePlugin* plugin = plugin_.get();
  return plugin && !pluginClosed_ ? plugin->Heartbeat() : 1;
}

void CProxyDevice::RunTimers() {
  if (listener_) listener_->RunTimers();
}

void CProxyDevice::OnEvent(int32_t value) {
  if (listener_) listener_->OnEvent(value);
}

// Runs inside a plug-in callback, perhaps while Open or Close holds lock_, so it takes stateMutex_
// instead. Reports with a non-zero first value are ignored.
void CProxyDevice::OnDeviceState(int32_t first, int32_t state) {
  if (first != 0) return;
  std::lock_guard<std::mutex> lock(stateMutex_);
  // Close sets closed_ under this mutex before stopping the listener, so a late online report
  // cannot start it again.
  if (closed_ || !listener_) return;
  if (state == kPluginStateOnline) {
    open_ = true;
    std::string ip;
    uint16_t port;
    {
      // The address is copied out so configMutex_ is free again before Start, since logins need it
      // in GetCredentials.
      std::lock_guard<std::mutex> config(configMutex_);
      ip = listenIp_;
      port = listenPort_;
    }
    if (listener_->Start(ip, port) >= 0) {
      listening_ = true;
    } else {
      TAVIX_LOG_WARN("proxy: client listener on " + ip + ":" + std::to_string(port) + " did not start");
    }
  } else if (state == kPluginStateOffline) {
    open_ = false;
    listener_->Stop();  // closes every client link of the device
    listening_ = false;
  }
}

// Gives -1 when there is no listener; otherwise the listener finds the link by both ids, with sub
// id 0 meaning the client's main link.
int CProxyDevice::DeliverToClients(uint32_t linkId, uint32_t subId, relaynet::CNetBuffer* buffer) {
  return listener_ ? listener_->SendToClient(linkId, subId, buffer) : -1;
}

int CProxyDevice::ParseCommand(const ProxyPacketRef* packet, ProxyCommandResult* result) {
  return plugin_ ? plugin_->ParseCommand(packet, result) : -1;
}

int CProxyDevice::SendToDevice(const uint8_t* data, int32_t length, uint32_t linkId, uint32_t secondId) {
  return plugin_ ? plugin_->SendData(data, length, secondId, linkId) : -1;
}

int CProxyDevice::ConnectCommand() { return plugin_ ? plugin_->Connect() : -1; }

int CProxyDevice::CloseCommand(uint32_t linkId) { return plugin_ ? plugin_->CloseCommand(linkId) : -1; }

// Passes the device's handle rather than its address, so the receiver has to look the device up.
void CProxyDevice::NotifyEvent(int32_t value) {
  if (callback_) callback_(handle_.load(), value, context_);
}

// Copies both under one lock, so a login is never checked against a name and password from
// different settings.
void CProxyDevice::GetCredentials(std::string& user, std::string& password) {
  std::lock_guard<std::mutex> lock(configMutex_);
  user = user_;
  password = password_;
}

uint16_t CProxyDevice::clientPort() const { return listener_ ? listener_->port() : 0; }

// Read when Open or OpenEx creates a listener, so it must be set before opening; an existing
// listener keeps its value.
void CProxyDevice::SetLoginTimeoutMs(int64_t ms) { loginTimeoutMs_ = ms; }

}  // namespace tavix::relayhub
