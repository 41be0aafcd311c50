#pragma once
// An IPv4 address box: a line edit that accepts a dotted quad, each field 0-255; the
// first field's range can be narrowed (0-223 keeps out multicast and reserved addresses).
#include <QLineEdit>
#include <cstdint>

namespace tavix::ui {

class IpAddressEdit : public QLineEdit {
 public:
  explicit IpAddressEdit(QWidget* parent = nullptr);
  ~IpAddressEdit() override;

  // The address with the first field in the highest byte; 0 and *ok false unless all
  // four fields are filled in.
  uint32_t GetAddress(bool* ok = nullptr) const;
  void SetAddress(uint32_t address);
  void ClearAddress();
  // True while no field holds a digit.
  bool IsBlank() const;
  // True when some field holds a digit but the box is not a whole address ("1.2.3").
  bool IsPartial() const;
  // What the first field accepts as it is typed (low <= high, both within 0-255).
  void SetFirstFieldRange(int low, int high);
};

}  // namespace tavix::ui
