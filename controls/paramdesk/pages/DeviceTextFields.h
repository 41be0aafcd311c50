#pragma once
// Accessors for the text fields of device records, for binding tables: a fixed field shown
// as its valid UTF-8 (malformed bytes dropped) and stored NUL-padded, and an address kept as
// dotted text that an empty field leaves blank.
#include <cstddef>
#include <cstring>
#include <string>

#include "controls/paramdesk/model/PageText.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::paramdesk::fields {

// The field's text up to its first NUL; a stored text is cut by the binding's width.
template <class R, class C, size_t N>
ui::FieldAccess<R, std::string> DeviceText(C (R::*member)[N]) {
  static_assert(sizeof(C) == 1, "text fields are byte arrays");
  return {[member](const R& r) { return pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(r.*member), N); },
          [member](R& r, const std::string& v) {
            std::memset(r.*member, 0, N);
            std::memcpy(r.*member, v.data(), v.size() < N - 1 ? v.size() : N - 1);
          }};
}

// An address box over dotted text: a field that holds no address shows a blank box, any
// stored text is read leniently; a box without a whole address, or 0.0.0.0, stores "".
template <class R, class C, size_t N>
ui::FieldAccess<R, std::string> DottedAddress(C (R::*member)[N]) {
  static_assert(sizeof(C) == 1 && N >= 16, "dotted text needs 16 bytes");
  return {[member](const R& r) -> std::string {
            const auto fields = pagetext::ParseIp(pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(r.*member), N));
            if (!fields) return {};
            const auto& f = *fields;
            return ui::field_detail::FormatDotted(uint32_t{f[0]} << 24 | uint32_t{f[1]} << 16 | uint32_t{f[2]} << 8 | f[3]);
          },
          [member](R& r, const std::string& v) {
            const auto address = static_cast<uint32_t>(ui::field_detail::ParseDotted(TrimBlanks(v)));
            const std::string text = address == 0 ? std::string() : ui::field_detail::FormatDotted(address);
            std::memset(r.*member, 0, N);
            std::memcpy(r.*member, text.data(), text.size() < N - 1 ? text.size() : N - 1);
          }};
}

}  // namespace tavix::paramdesk::fields
