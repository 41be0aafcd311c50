#pragma once
// What the card capture pages and dialogs share: an address kept as dotted text in a
// fixed field, shown the way the pages' helper reads it (each part's low 8 bits) and
// stored "a.b.c.d" NUL-padded; and the framework's range message for a refused value.
#include <cstring>
#include <string>

#include "controls/extrapages/model/PageHelperText.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::extrapages {

class CInterPageDlg;

template <class R, size_t N>
ui::FieldBinding<R> DottedAddress(int id, char (R::*member)[N]) {
  static_assert(N >= 16, "dotted text needs 16 bytes");
  ui::FieldParams params;
  params.id = id;
  params.kind = ui::FieldKind::IpAddress;
  params.name = std::to_string(id);
  ui::FieldAccess<R, uint64_t> access{
      [member](const R& r) -> uint64_t {
        const auto p = helpertext::ParseIpText(std::string(r.*member, strnlen(r.*member, N)));
        return uint64_t{p[0]} << 24 | uint64_t{p[1]} << 16 | uint64_t{p[2]} << 8 | p[3];
      },
      [member](R& r, const uint64_t& v) {
        const std::string text = helpertext::FormatIpText({static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        std::memset(r.*member, 0, N);
        std::memcpy(r.*member, text.data(), std::min(text.size(), N - 1));
      }};
  return ui::FieldBinding<R>::Of(std::move(params), std::move(access));
}

// A fixed text field of N bytes, up to its NUL; stored NUL-padded, at most maxBytes.
template <class R, size_t N, class Get>
ui::FieldAccess<R, std::string> FixedText(Get field) {
  return {[field](const R& r) {
            const char* text = field(const_cast<R&>(r));
            return std::string(text, strnlen(text, N));
          },
          [field](R& r, const std::string& v) {
            char* text = field(r);
            std::memset(text, 0, N);
            std::memcpy(text, v.data(), std::min(v.size(), N - 1));
          }};
}

// A 32-bit field at the address a function of the record gives (packed: any address).
template <class R, class Get>
ui::FieldAccess<R, int64_t> Word(Get field) {
  return {[field](const R& r) {
            int32_t value = 0;
            std::memcpy(&value, field(const_cast<R&>(r)), sizeof value);
            return int64_t{value};
          },
          [field](R& r, const int64_t& v) {
            const auto value = static_cast<int32_t>(v);
            std::memcpy(field(r), &value, sizeof value);
          }};
}

// The framework's message for the refused value, under the product's caption.
void ShowFieldError(CInterPageDlg& page, const ui::FieldError& error);

}  // namespace tavix::extrapages
