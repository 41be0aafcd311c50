/*
 * Passes each task of a batch on to the configuration manager, splitting spans into pointer and
 * size where the manager wants them. The object keeps no state beyond its two links. Without a
 * manager a task answers 0, and only the refresh signal still gets through, as it goes to the
 * host.
 */
#pragma once
// The task batches' target over the configuration manager (every task fails without
// one); the refresh signal goes straight to the host's get callback as command 0.
#include "controls/paramdesk/ITaskTarget.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/IParamHost.h"

namespace tavix::paramdesk {

class CManagerTaskTarget final : public ITaskTarget {
 public:
  CManagerTaskTarget(CCfgManager* manager, IParamHost& host) : manager_(manager), host_(host) {}

  int32_t Save(int32_t pageCommand, std::span<const uint8_t> page, int32_t channel,
               const uint32_t* channelMarks) override {
    return manager_ ? manager_->SaveParam(pageCommand, page, channel, channelMarks) : 0;
  }
  int32_t Get(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, intptr_t extra1, intptr_t extra2) override {
    return manager_ ? manager_->GetParam(pageCommand, page, channel, extra1, extra2) : 0;
  }
  int32_t SaveRaw(int32_t pageCommand, const void* buffer, int32_t size, int32_t channel) override {
    return manager_ ? manager_->SaveParamRaw(pageCommand, buffer, size, channel) : 0;
  }
  int32_t Refresh(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, intptr_t extra1, intptr_t extra2) override {
    return manager_ ? manager_->RefreshParam(pageCommand, page, channel, false, extra1, extra2) : 0;
  }
  // Pointer and size come from the same span and so agree; the size is narrowed to int32_t, so the
  // buffer has to stay under 2 GiB.
  int32_t GetDirect(int32_t configCommand, int32_t channel, std::span<uint8_t> buffer, intptr_t extra1,
                    intptr_t extra2) override {
    return manager_ ? manager_->GetParamDirect(configCommand, channel, buffer.data(),
                                               static_cast<int32_t>(buffer.size()), extra1, extra2)
                    : 0;
  }
  int32_t SaveDirect(int32_t configCommand, int32_t channel, std::span<uint8_t> buffer, intptr_t extra1,
                     intptr_t extra2) override {
    return manager_ ? manager_->SaveParamDirect(configCommand, channel, buffer.data(),
                                                static_cast<int32_t>(buffer.size()), extra1, extra2)
                    : 0;
  }
  // The part name follows two zero extras; refresh only decides which manager call does the
  // reading, with the same page and channel for both.
  int32_t GetPart(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, const char* part, bool refresh) override {
    if (!manager_) return 0;
    return refresh ? manager_->RefreshParam(pageCommand, page, channel, false, 0, 0, part)
                   : manager_->GetParam(pageCommand, page, channel, 0, 0, part);
  }
  // The empty span gives the manager nowhere to write, so the caller gets the return value and no
  // record.
  int32_t CachePart(int32_t pageCommand, int32_t channel, const char* part) override {
    return manager_ ? manager_->GetParam(pageCommand, std::span<uint8_t>{}, channel, 0, 0, part) : 0;
  }
  void RefreshSignal() override { host_.CallGetParm(0, -1, nullptr, 0, 0, 0); }

 private:
  // Neither link is owned: both have to outlive this object, and only the manager may be null.
  CCfgManager* manager_;
  IParamHost& host_;
};

}  // namespace tavix::paramdesk
