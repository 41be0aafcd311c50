/*
 * Joins one listening link to the registry that holds its client links. Start and Stop run under
 * mutex_, with listening_ making a repeated call return 0. Timers, events, client lists and
 * outgoing data go straight to the registry without that mutex.
 */
#include "libs/relayhub/internal/CProxyListener.h"

namespace tavix::relayhub {

CProxyListener::CProxyListener(relaynet::CNetEngine* engine, ILinkOwner* owner)
    : registry_(engine, owner), link_(engine, CProxyLink::kListening) {}

CProxyListener::~CProxyListener() { Stop(); }

int CProxyListener::Start(const std::string& ip, uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (listening_) return 0;
  if (link_.Listen(&registry_, ip.empty() ? nullptr : ip.c_str(), port) < 0) return -1;
  listening_ = true;
  return 1;
}

// Accepting ends before CloseAll, so that no newly accepted client slips in behind the sweep. The
// result is that of closing the listening socket.
int CProxyListener::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!listening_) return 0;
  const int result = link_.StopListening();
  registry_.CloseAll();
  listening_ = false;
  return result;
}

bool CProxyListener::listening() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return listening_;
}

uint16_t CProxyListener::port() const {
  std::lock_guard<std::mutex> lock(mutex_);  // a start under way is waited for
  return listening_ ? link_.boundPort() : 0;
}

std::vector<CLinkRegistry::ClientEntry> CProxyListener::ListClients(size_t maximum) const {
  return registry_.ListMainLinks(maximum);
}

void CProxyListener::OnEvent(int32_t value) {
  if (value == 0) registry_.PurgeClosedLinks();
}

void CProxyListener::RunTimers() { registry_.RunTimers(); }

int CProxyListener::SendToClient(uint32_t linkId, uint32_t subId, relaynet::CNetBuffer* buffer) {
  return registry_.SendToClient(linkId, subId, buffer);
}

}  // namespace tavix::relayhub
