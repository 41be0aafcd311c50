// The device server's names: the names query for channels, alarm inputs and alarm outputs.
#include <algorithm>

#include "platform/Log.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/WireText.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::devsim {

namespace {

// Cuts or pads `names` to `count` names of at most 31 bytes; unnamed entries get the
// default "<stem> <n>".
std::vector<std::string> Fitted(std::vector<std::string> names, size_t count, const char* stem) {
  // Taken before the resize, which makes the size equal to count and hides how many names came in.
  // With 2 names and a count of 4, entries 0 and 1 are kept and entries 2 and 3 become "<stem> 3"
  // and "<stem> 4"; an empty string among the given names stays empty.
  const size_t given = std::min(names.size(), count);
  names.resize(count);
  for (size_t i = 0; i < given; ++i) names[i] = devproto::CutUtf8(names[i], devproto::kMaxNameBytes);
  for (size_t i = given; i < count; ++i) names[i] = std::string(stem) + " " + std::to_string(i + 1);
  return names;
}

}  // namespace

// Replaces the whole list, so a shorter one resets the remaining inputs to their defaults instead
// of keeping their earlier names.
void DeviceServer::SetAlarmInputNames(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(mutex_);
  alarmInNames_ = Fitted(std::move(names), device_.alarmInputs, "Alarm In");
}

void DeviceServer::SetAlarmOutputNames(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(mutex_);
  alarmOutNames_ = Fitted(std::move(names), device_.alarmOutputs, "Alarm Out");
}

std::vector<std::string> DeviceServer::alarmInputNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty list means no names were stored, or the device has no inputs; the defaults are then
  // built for this call and not saved.
  return alarmInNames_.empty() ? Fitted({}, device_.alarmInputs, "Alarm In") : alarmInNames_;
}

std::vector<std::string> DeviceServer::alarmOutputNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return alarmOutNames_.empty() ? Fitted({}, device_.alarmOutputs, "Alarm Out") : alarmOutNames_;
}

// Must be called without mutex_ held: the alarm name getters lock it themselves, and a std::mutex
// cannot be locked twice by one thread.
std::vector<devproto::Packet> DeviceServer::AnswerNames(const devproto::Packet& request) const {
  const auto refusal = [&](devproto::ResultCode result) {
    devproto::Packet reply = devproto::MakeBareReply(devproto::cmd::kNamesReply, result);
    reply.SetU8(8, request.U8(8));  // the names kind asked for, which the client checks first
    return std::vector<devproto::Packet>{reply};
  };
  auto kind = devproto::DecodeNamesQuery(request);
  if (!kind) {
    TAVIX_LOG_WARN("device server: names query refused: " + kind.what());
    return refusal(devproto::ResultCode::InvalidParameter);
  }
  std::vector<std::string> names;
  switch (*kind) {
    case devproto::NamesKind::Channels:
      names = channelNames();
      break;
    case devproto::NamesKind::AlarmInputs:
      names = alarmInputNames();
      break;
    case devproto::NamesKind::AlarmOutputs:
      names = alarmOutputNames();
      break;
  }
  // The query was valid by this point, so an encoding failure is answered with Failed, not
  // InvalidParameter.
  auto reply = devproto::EncodeNamesReply(*kind, devproto::ResultCode::Ok, names);
  if (!reply) {
    TAVIX_LOG_WARN("device server: names do not fit a reply: " + reply.what());
    return refusal(devproto::ResultCode::Failed);
  }
  return {*reply};
}

}  // namespace tavix::devsim
