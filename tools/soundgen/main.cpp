// Writes the program's own alarm tone, "AlarmSound.wav", into the folder given: three short
// beeps of a two-tone chirp, 16-bit mono PCM at 22050 Hz, about one second and a half, made
// so that a loop of it sounds even.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

std::vector<int16_t> Tone() {
  std::vector<int16_t> samples;
  const int beep = kRate * 30 / 100;
  const int gap = kRate * 15 / 100;
  const int fade = kRate / 100;
  for (int b = 0; b < 3; ++b) {
    for (int i = 0; i < beep; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double frequency = i < beep / 2 ? 880.0 : 1175.0;
      double envelope = 1.0;
      if (i < fade) envelope = static_cast<double>(i) / fade;
      if (beep - i < fade) envelope = static_cast<double>(beep - i) / fade;
      const double value = 0.45 * envelope * std::sin(2 * kPi * frequency * t);
      samples.push_back(static_cast<int16_t>(std::lround(value * 32767)));
    }
    samples.insert(samples.end(), static_cast<size_t>(gap), int16_t{0});
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <resources folder>\n");
    return 2;
  }
  const std::vector<int16_t> samples = Tone();
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  std::vector<uint8_t> file;
  for (char c : std::string("RIFF")) file.push_back(static_cast<uint8_t>(c));
  PutLe(file, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
  PutLe(file, 16, 4);         // format block size
  PutLe(file, 1, 2);          // PCM
  PutLe(file, 1, 2);          // mono
  PutLe(file, kRate, 4);
  PutLe(file, kRate * 2, 4);  // bytes per second
  PutLe(file, 2, 2);          // block align
  PutLe(file, 16, 2);         // bits per sample
  for (char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
  PutLe(file, dataBytes, 4);
  for (int16_t s : samples) PutLe(file, static_cast<uint16_t>(s), 2);

  const std::string path = std::string(argv[1]) + "/AlarmSound.wav";
  const std::string temporary = path + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
