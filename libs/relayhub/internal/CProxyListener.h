#pragma once
// The client side of one proxy device: its listening link and its link registry.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/relayhub/internal/CLinkRegistry.h"
#include "libs/relayhub/internal/CProxyLink.h"
#include "libs/relayhub/internal/ILinkOwner.h"

namespace tavix::relayhub {

class CProxyListener {
 public:
  CProxyListener(relaynet::CNetEngine* engine, ILinkOwner* owner);
  ~CProxyListener();
  CProxyListener(const CProxyListener&) = delete;
  CProxyListener& operator=(const CProxyListener&) = delete;

  // 0 when already listening, 1 listening now, -1 failure.
  int Start(const std::string& ip, uint16_t port);
  // Stops listening and closes every client link: 1, or 0 when it was not listening.
  int Stop();
  bool listening() const;
  // The port clients reach (0 when not listening).
  uint16_t port() const;
  std::vector<CLinkRegistry::ClientEntry> ListClients(size_t maximum) const;
  void OnEvent(int32_t value);
  void RunTimers();
  int SendToClient(uint32_t linkId, uint32_t subId, relaynet::CNetBuffer* buffer);
  CLinkRegistry& registry() { return registry_; }

 private:
  CLinkRegistry registry_;
  CProxyLink link_;       // the listening link
  mutable std::mutex mutex_;  // start and stop
  bool listening_ = false;    // guarded by mutex_
};

}  // namespace tavix::relayhub
