#pragma once
// A main window's decode-card output entry as the tests bind them: PAL margins, VGA mode 2.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/RecordsMonitorOutput.h"

namespace tavix::test {

inline VdcOutputEntry CardOutput(int window, int display, int areas, const std::vector<int32_t>& channels,
                                 int brightness = 128) {
  VdcOutputEntry e;
  e.windowIndex = window;
  e.displayChannel = display;
  e.areaType = areas;
  for (size_t k = 0; k < channels.size(); ++k) e.decodeChannel[k] = channels[k];
  e.left = 56;
  e.top = 18;
  e.right = 800;
  e.bottom = 576;
  e.brightness = brightness;
  e.vgaOutputPc = 2;
  return e;
}

}  // namespace tavix::test
