#pragma once
// The rights a device or controller entry carries for the operator: one flag per right code
// 9001..9017 and, for every code but 9005 and 9006, a per-channel grant list. Its text form
// is the `rights` attribute: pieces joined by "$", each a code optionally followed by ":"
// and channel numbers separated by ",", e.g. "9001:1,3$9005$9008".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::emap {

class CFLRights {
 public:
  static constexpr int32_t kFirstCode = 9001;
  static constexpr int32_t kLastCode = 9017;

  // Number of channel entries of a code: 256, 32 for 9008, 0 for 9005, 9006 and any code
  // outside the range.
  static int32_t ListLength(int32_t code);

  // 1 when the text held at least one piece.
  int32_t Present() const { return present_; }
  void SetPresent(int32_t present) { present_ = present; }
  bool Flag(int32_t code) const;
  void SetFlag(int32_t code, bool on);
  // Whether the one-based channel number is granted for the code; false out of range.
  bool Granted(int32_t code, int32_t channel) const;
  // Grants a one-based channel number; ignored out of range.
  void Grant(int32_t code, int32_t channel);

  // ORs every flag and grant of the other record (present included) into this one.
  void Merge(const CFLRights& other);

  // Reads the attribute text into a fresh record.
  static CFLRights Parse(std::string_view text);
  // The attribute text: codes 9001..9010 only, present not written.
  std::string Format() const;

  friend bool operator==(const CFLRights&, const CFLRights&) = default;

 private:
  static constexpr size_t kCodes = kLastCode - kFirstCode + 1;
  int32_t present_ = 0;
  std::array<int32_t, kCodes> flags_{};
  std::array<std::array<uint8_t, 256>, kCodes> lists_{};
};

}  // namespace tavix::emap
