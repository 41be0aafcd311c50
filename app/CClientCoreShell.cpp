/*
 * Owns the client core, forwards the shell's calls to it and lends the configuration an operator
 * lookup that runs through it. The configuration must outlive this object, whose destructor still
 * writes to it.
 */
#include "app/CClientCoreShell.h"

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Clock.h"
#include "ui/DeviceCallQueue.h"

namespace tavix {

CClientCoreShell::CClientCoreShell(std::unique_ptr<CClientCore> core, CClientConfig& config)
    : core_(std::move(core)), config_(config) {
  config_.SetUserLookup([this](const std::string& id) { return core_->Users().FindUser(id); });
}

CUserStore& CClientCoreShell::Users() { return core_->Users(); }

CClientCoreShell::~CClientCoreShell() {
  // The lookup captures this object, so it is removed before the core goes; a later call through
  // it would reach a destroyed core.
  config_.SetUserLookup(nullptr);
  // A device call that a closed queue left in the SDK still uses the core.
  DeviceCallQueue::WaitDetached(core_->Timeouts().words[0]);
  core_->Shutdown();
  core_.reset();
}

int CClientCoreShell::LoadUserConfig() { return core_->LoadUserConfig(); }

void CClientCoreShell::WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo) {
  const int64_t now = platform::WallTime();
  core_->WriteAppLog(logType, subType, info, otherInfo, 0, 0, 0, 0, now, now, now);
}

}  // namespace tavix
