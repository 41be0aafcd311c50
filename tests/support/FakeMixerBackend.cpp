/*
 * Simulates a mixer in memory: the backend owns a table of lines, and each Device that Open hands
 * out reads and writes this table directly. A line's id is its index plus one and also serves as
 * the id of its volume control, so both kinds of id are resolved by Find. Tests add lines first,
 * then drive the code through devices and inspect the values, the logged writes and the open
 * counts.
 */
#include "tests/support/FakeMixerBackend.h"

namespace tavix::platform {

// Keeps no state of its own, so several open devices see the same values. Its constructor and
// destructor keep the count of open devices.
class FakeMixerBackend::Device : public IMixerDevice {
 public:
  explicit Device(FakeMixerBackend& owner) : owner_(owner) { ++owner_.openDevices_; }
  ~Device() override { --owner_.openDevices_; }

  // The first line added with the type wins, sources included. When none matches, `line` is left
  // untouched.
  bool LineByComponentType(uint32_t componentType, MixerLine& line) override {
    for (size_t i = 0; i < owner_.lines_.size(); ++i) {
      const Line& candidate = owner_.lines_[i];
      if (candidate.componentType == componentType) {
        line = Describe(static_cast<uint32_t>(i + 1));
        return true;
      }
    }
    return false;
  }

  bool SourceLine(const MixerLine& destination, uint32_t index, MixerLine& source) override {
    uint32_t seen = 0;
    for (size_t i = 0; i < owner_.lines_.size(); ++i) {
      const Line& candidate = owner_.lines_[i];
      if (!candidate.isSource || candidate.destinationId != destination.lineId) continue;
      if (seen++ == index) {
        source = Describe(static_cast<uint32_t>(i + 1));
        return true;
      }
    }
    return false;
  }

  bool LineControl(const MixerLine& line, uint32_t controlType, MixerControl& control) override {
    Line* found = owner_.Find(line.lineId);
    if (!found || !found->hasVolume || controlType != MIXERCONTROL_CONTROLTYPE_VOLUME) return false;
    // The line id doubles as the control id, which is how the two value methods below find the
    // line again.
    control.controlId = line.lineId;
    control.controlType = controlType;
    control.maximum = found->maximum;
    return true;
  }

  // A refused write changes neither the value nor the log. The value is not limited to the
  // maximum, and hasVolume is looked at only in LineControl, so a control fetched before
  // RemoveVolume keeps working.
  bool SetControlValue(const MixerControl& control, uint32_t value) override {
    Line* found = owner_.Find(control.controlId);
    if (!found || found->writeFails) return false;
    found->value = value;
    owner_.writes_.push_back({control.controlId, value});
    return true;
  }

  bool GetControlValue(const MixerControl& control, uint32_t& value) override {
    Line* found = owner_.Find(control.controlId);
    if (!found || found->readFails) return false;
    value = found->value;
    return true;
  }

 private:
  // Needs an id from 1 to the number of lines, as it indexes without a check. Connections are
  // counted afresh on each call, so sources added later show up.
  MixerLine Describe(uint32_t lineId) const {
    MixerLine line;
    line.lineId = lineId;
    line.componentType = owner_.lines_[lineId - 1].componentType;
    for (const Line& other : owner_.lines_) {
      if (other.isSource && other.destinationId == lineId) ++line.connections;
    }
    return line;
  }

  // The device must be destroyed before the backend, because its destructor still writes to it.
  FakeMixerBackend& owner_;
};

FakeMixerBackend::FakeMixerBackend() = default;
FakeMixerBackend::~FakeMixerBackend() = default;

uint32_t FakeMixerBackend::AddLine(uint32_t componentType, uint32_t maximum, uint32_t value) {
  Line line;
  line.componentType = componentType;
  line.maximum = maximum;
  line.value = value;
  lines_.push_back(line);
  return static_cast<uint32_t>(lines_.size());
}

uint32_t FakeMixerBackend::AddSource(uint32_t destinationId, uint32_t componentType, uint32_t maximum,
                                     uint32_t value) {
  const uint32_t id = AddLine(componentType, maximum, value);
  // AddLine has just appended this line, so it is the last one.
  lines_.back().isSource = true;
  lines_.back().destinationId = destinationId;
  return id;
}

// Id 0 and ids past the end give null, which the setters below ignore. The pointer goes into a
// vector, so adding a line may invalidate it.
FakeMixerBackend::Line* FakeMixerBackend::Find(uint32_t lineId) {
  if (lineId == 0 || lineId > lines_.size()) return nullptr;
  return &lines_[lineId - 1];
}

void FakeMixerBackend::RemoveVolume(uint32_t lineId) {
  if (Line* line = Find(lineId)) line->hasVolume = false;
}

void FakeMixerBackend::SetReadFails(uint32_t lineId, bool fails) {
  if (Line* line = Find(lineId)) line->readFails = fails;
}

void FakeMixerBackend::SetWriteFails(uint32_t lineId, bool fails) {
  if (Line* line = Find(lineId)) line->writeFails = fails;
}

// Bypasses writeFails and the write log, so Writes() shows only what came through a device.
void FakeMixerBackend::SetValue(uint32_t lineId, uint32_t value) {
  if (Line* line = Find(lineId)) line->value = value;
}

// An unknown line reads as 0, just like a line whose value is 0.
uint32_t FakeMixerBackend::Value(uint32_t lineId) const {
  if (lineId == 0 || lineId > lines_.size()) return 0;
  return lines_[lineId - 1].value;
}

std::unique_ptr<IMixerDevice> FakeMixerBackend::Open(uint32_t device) {
  // Counted before the checks, so refused attempts show in OpenCount() but not in OpenDevices().
  // Only device 0 exists.
  ++openCount_;
  if (openFails_ || device != 0) return nullptr;
  return std::make_unique<Device>(*this);
}

}  // namespace tavix::platform
