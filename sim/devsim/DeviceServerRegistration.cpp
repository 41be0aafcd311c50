// The device server's registration road: a device that registered itself with the proxy
// serves the requests forwarded on its registration main link with the same answering
// code as a direct main link, and sends live, playback and download data on its
// registration media links.
#include <algorithm>

#include "platform/Log.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::devsim {

using devproto::Packet;

void DeviceServer::AttachRegistration(RegistrationClient& client) {
  auto registration = std::make_unique<Registration>();
  registration->client = &client;
  Registration* r = registration.get();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    registrations_.push_back(std::move(registration));
  }
  client.SetRequestHandler([this, r](const Packet& request) { return AnswerRegistered(*r, request); });
  RegistrationClient::SessionHandler events;
  events.linkReady = [this, r](uint32_t loginId, int linkIndex) { OnRegistrationLink(*r, loginId, linkIndex); };
  events.ended = [this, r](uint32_t loginId) { OnRegistrationEnded(*r, loginId); };
  client.SetSessionHandler(std::move(events));
}

void DeviceServer::OnRegistrationLink(Registration& registration, uint32_t loginId, int linkIndex) {
  RegistrationClient* client = registration.client;
  const int channels = device_.channels;
  if (linkIndex == 0) {
    if (registration.link) OnRegistrationEnded(registration, registration.link->loginId);
    auto link = std::make_shared<Link>();
    link->outlet = [client](const std::vector<uint8_t>& bytes) { return client->SendBytes(0, bytes); };
    link->cut = [client] { client->DropLinks(); };
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) {
        TAVIX_LOG_WARN("device server: registration session " + std::to_string(loginId) + " while stopped");
        return;
      }
      link->loggedIn = true;
      link->loginId = loginId;
      if (dropAfter_) link->sendBudget = *dropAfter_;
      links_.push_back(link);
    }
    registration.link = link;
    changed_.notify_all();
    return;
  }
  if (!registration.link || registration.link->loginId != loginId) return;
  auto send = [client, linkIndex](const std::vector<uint8_t>& bytes) { return client->SendBytes(linkIndex, bytes); };
  // One lost link ends every link of a registered device.
  auto drop = [client] { client->DropLinks(); };
  if (linkIndex <= channels) {
    live_->AttachLink(loginId, linkIndex - 1, send, drop);
  } else if (linkIndex == channels + 1) {
    recordings_.AttachExtraLink(loginId, send, drop);
  }
}

void DeviceServer::OnRegistrationEnded(Registration& registration, uint32_t loginId) {
  std::shared_ptr<Link> link = std::move(registration.link);
  registration.link.reset();
  live_->EndSession(loginId);
  recordings_.EndSession(loginId);
  talk_.EndSession(loginId);
  if (!link) return;
  {
    std::lock_guard<std::mutex> lock(link->sendMutex);
    link->closed = true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    link->loggedIn = false;
    link->kinds.clear();
    link->alarms = false;
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
  }
  changed_.notify_all();
}

std::vector<Packet> DeviceServer::AnswerRegistered(Registration& registration, const Packet& request) {
  const std::shared_ptr<Link> link = registration.link;
  bool running = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running = running_;
  }
  if (!link || !running) {
    const uint8_t reply = devproto::ReplyCodeFor(request.command());
    if (reply == 0) return {};
    return {devproto::MakeBareReply(reply, devproto::ResultCode::NotLoggedIn)};
  }
  // Answered as on a direct main link; the replies go out through the link's outlet. A
  // stall holds requests until the first request after it ends.
  link->pending.push_back(request);
  AnswerPending(*link);
  return {};
}

}  // namespace tavix::devsim
