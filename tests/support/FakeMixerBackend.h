#pragma once
// A mixer backend for tests: lines, sources and volume controls made up by the test, with
// failures on demand. Nothing reaches the sound card.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/IMixerBackend.h"

namespace tavix::platform {

class FakeMixerBackend : public IMixerBackend {
 public:
  struct Write {
    uint32_t lineId;
    uint32_t value;
    friend bool operator==(const Write&, const Write&) = default;
  };

  FakeMixerBackend();
  ~FakeMixerBackend() override;

  // Adds a destination line (a source when destinationId names a destination added
  // before) with a volume control of the maximum; returns its line id.
  uint32_t AddLine(uint32_t componentType, uint32_t maximum = 65535, uint32_t value = 0);
  uint32_t AddSource(uint32_t destinationId, uint32_t componentType, uint32_t maximum = 65535,
                     uint32_t value = 0);

  void SetOpenFails(bool fails) { openFails_ = fails; }
  // The line keeps existing but has no volume control.
  void RemoveVolume(uint32_t lineId);
  void SetReadFails(uint32_t lineId, bool fails);
  void SetWriteFails(uint32_t lineId, bool fails);
  // Sets the stored value as the hardware would (may exceed the maximum).
  void SetValue(uint32_t lineId, uint32_t value);

  uint32_t Value(uint32_t lineId) const;
  std::vector<Write> Writes() const { return writes_; }
  int OpenCount() const { return openCount_; }
  // Devices opened and not yet closed.
  int OpenDevices() const { return openDevices_; }

  std::unique_ptr<IMixerDevice> Open(uint32_t device) override;

 private:
  class Device;
  struct Line {
    uint32_t componentType = 0;
    bool isSource = false;
    uint32_t destinationId = 0;
    bool hasVolume = true;
    bool readFails = false;
    bool writeFails = false;
    uint32_t maximum = 0;
    uint32_t value = 0;
  };
  Line* Find(uint32_t lineId);

  std::vector<Line> lines_;  // line id = index + 1
  std::vector<Write> writes_;
  bool openFails_ = false;
  int openCount_ = 0;
  int openDevices_ = 0;
};

}  // namespace tavix::platform
