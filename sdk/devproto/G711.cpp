/*
 * Converts single audio samples between 16-bit linear and the two logarithmic G.711 byte codes.
 * Segment picks the exponent for both encoders, four further bits become the mantissa, and the
 * decoders rebuild a value inside the same quantization step. No state is kept between samples.
 */
#include "sdk/devproto/G711.h"

namespace tavix::devproto {

namespace {
constexpr int kMuBias = 0x84;
constexpr int kMuClip = 32635;

// The segment of a magnitude: the position of its highest set bit above bit `low`.
int Segment(int magnitude, int low) {
  int segment = 0;
  for (int v = magnitude >> low; v > 1 && segment < 7; v >>= 1) ++segment;
  return segment;
}
}  // namespace

uint8_t LinearToMuLaw(int16_t sample) {
  int value = sample;
  const int sign = value < 0 ? 0x80 : 0;
  if (value < 0) value = -value;
  if (value > kMuClip) value = kMuClip;
  value += kMuBias;
  // The bias puts the value in 132..32767, so bit 7 or a higher one is set: 1000 becomes 1132,
  // exponent 3, mantissa 1, byte 0xCE.
  const int exponent = Segment(value, 7);
  const int mantissa = (value >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | exponent << 4 | mantissa));
}

int16_t MuLawToLinear(uint8_t code) {
  const int c = ~code & 0xFF;
  const int exponent = (c >> 4) & 0x07;
  const int mantissa = c & 0x0F;
  const int magnitude = ((mantissa << 3) + kMuBias) << exponent;
  return static_cast<int16_t>(c & 0x80 ? kMuBias - magnitude : magnitude - kMuBias);
}

uint8_t LinearToALaw(int16_t sample) {
  int value = sample;
  int sign = 0x80;
  if (value < 0) {
    sign = 0;
    // Taking one off maps -1 to 0 and -32768 to 32767, keeping the magnitude within 15 bits.
    value = -value - 1;
  }
  if (value > 32767) value = 32767;
  uint8_t code;
  if (value < 256) {
    code = static_cast<uint8_t>(value >> 4);
  } else {
    const int exponent = Segment(value, 8) + 1;  // 1..7
    code = static_cast<uint8_t>(exponent << 4 | ((value >> (exponent + 3)) & 0x0F));
  }
  return static_cast<uint8_t>((sign | code) ^ 0x55);
}

int16_t ALawToLinear(uint8_t code) {
  const int c = code ^ 0x55;
  const int exponent = (c >> 4) & 0x07;
  const int mantissa = c & 0x0F;
  // Lands mid-step: 0xFA holds exponent 2 and mantissa 15, so 504 << 1 = 1008.
  int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return static_cast<int16_t>(c & 0x80 ? magnitude : -magnitude);
}

}  // namespace tavix::devproto
