#pragma once
// Attribute lookups of the model's readers: each looks an attribute up in turn and keeps
// the code of the first one missing, so a reader states its attributes in read order and
// checks one result at the end.
#include <cstdint>

#include <tinyxml2.h>

#include "controls/emap/EmapFields.h"

namespace tavix::emap {

class AttributeReader {
 public:
  AttributeReader(const tinyxml2::XMLElement* element, int noNumber, int noText, int noReal)
      : element_(element), noNumber_(noNumber), noText_(noText), noReal_(noReal) {}

  // The first failure code, or 0.
  int Result() const { return result_; }
  // The name of the first attribute missing (empty when none).
  const char* MissingName() const { return missing_; }

  const char* Text(const char* name) {
    const char* value = Required(name, noText_);
    return value ? value : "";
  }
  uint32_t Unsigned(const char* name) {
    const char* value = Required(name, noNumber_);
    return value ? ReadUnsigned32(value) : 0;
  }
  int32_t Signed(const char* name) { return static_cast<int32_t>(Unsigned(name)); }
  double Real(const char* name) {
    const char* value = Required(name, noReal_);
    return value ? ReadReal(value) : 0.0;
  }
  // Null when absent; never a failure.
  const char* Optional(const char* name) const { return element_->Attribute(name); }
  int32_t OptionalSigned(const char* name) const {
    const char* value = Optional(name);
    return value ? ReadSigned32(value) : 0;
  }

 private:
  const char* Required(const char* name, int code) {
    if (result_ != 0) return nullptr;
    const char* value = element_->Attribute(name);
    if (!value) {
      result_ = code;
      missing_ = name;
    }
    return value;
  }

  const tinyxml2::XMLElement* element_;
  int noNumber_, noText_, noReal_;
  int result_ = 0;
  const char* missing_ = "";
};

}  // namespace tavix::emap
