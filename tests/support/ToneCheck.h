#pragma once
// Measures sound that tests captured: the strongest frequency by a Goertzel scan, and the
// RMS level.
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavix::test {

// Power of one frequency in the samples (the Goertzel recurrence).
inline double GoertzelPower(const std::vector<int16_t>& samples, double hz, uint32_t rate) {
  const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / rate);
  double previous = 0;
  double before = 0;
  for (int16_t s : samples) {
    const double current = s + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  return previous * previous + before * before - coefficient * previous * before;
}

// The frequency between `lowHz` and `highHz` (in steps of `stepHz`) with the most power.
inline double StrongestFrequency(const std::vector<int16_t>& samples, uint32_t rate, double lowHz = 100,
                                 double highHz = 3900, double stepHz = 2) {
  double best = lowHz;
  double bestPower = -1;
  for (double hz = lowHz; hz <= highHz; hz += stepHz) {
    const double power = GoertzelPower(samples, hz, rate);
    if (power > bestPower) {
      bestPower = power;
      best = hz;
    }
  }
  return best;
}

inline double Rms(const std::vector<int16_t>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace tavix::test
