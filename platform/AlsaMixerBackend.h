#pragma once
// The mixer backend over ALSA's simple mixer of the default card. Lines are simple mixer
// elements chosen by name; the recording destination is the "Capture" element and its
// sources are the other elements with a capture volume. Without a sound card every Open
// fails and nothing is changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/IMixerBackend.h"

namespace tavix::platform {

class TAVIX_PLATFORM_API AlsaMixerBackend : public IMixerBackend {
 public:
  AlsaMixerBackend();
  ~AlsaMixerBackend() override;

  // Opens device 0 (the "default" mixer); other numbers fail.
  std::unique_ptr<IMixerDevice> Open(uint32_t device) override;

  // The element names tried, in order, for a line of the component type, and whether its
  // volume is a capture volume; empty for types without an element.
  static std::vector<std::string> ElementNames(uint32_t componentType, bool& capture);
  // The component type of a source element by its name ("Mic Capture" is a microphone).
  static uint32_t SourceComponentType(const std::string& elementName);
};

}  // namespace tavix::platform
