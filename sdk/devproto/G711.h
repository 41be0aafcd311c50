#pragma once
// G.711 sample coding of audio frames and talk audio: 16-bit linear samples to and from
// µ-law and A-law bytes (ITU-T G.711, the bytes as they travel, bits inverted as the
// standard sends them).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::devproto {

uint8_t LinearToMuLaw(int16_t sample);
uint8_t LinearToALaw(int16_t sample);
int16_t MuLawToLinear(uint8_t code);
int16_t ALawToLinear(uint8_t code);

// The byte a silent sample codes to.
inline constexpr uint8_t kMuLawSilence = 0xFF;
inline constexpr uint8_t kALawSilence = 0xD5;

}  // namespace tavix::devproto
