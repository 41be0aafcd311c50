#pragma once
// A page that only shows and stores the fields of one record is data: its dialog template
// and a binding table over the record's bytes. The record is written as a packed struct
// (sizes and offsets asserted where it is declared); PageSpec::Of turns bindings over that
// struct into bindings over a buffer of its bytes, which the generic record page runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/kit/DialogTemplate.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::ui {

// A record as it crosses to and from the device: its bytes.
using RecordBytes = std::vector<uint8_t>;

namespace field_detail {
// A binding over a record struct of recordSize bytes as one over the first recordSize
// bytes of a buffer; a shorter buffer reads a zero value and takes no write.
FieldBinding<RecordBytes> OverBytes(const FieldParams& params, const FieldSlot& slot, size_t recordSize);
}  // namespace field_detail

// Bindings over a record struct as bindings over its bytes.
template <class R>
FieldBindings<RecordBytes> OverRecordBytes(const FieldBindings<R>& fields) {
  static_assert(std::is_trivially_copyable_v<R>, "records are plain bytes");
  static_assert(alignof(R) <= alignof(std::max_align_t));
  FieldBindings<RecordBytes> out;
  for (const FieldBinding<R>& b : fields.Bindings()) out.Add(field_detail::OverBytes(b.params, b.slot, sizeof(R)));
  return out;
}

// A list whose entries carry values (ComboData bindings): its control and each entry's text
// and value, in order, in place of the template's entries.
struct ItemDataList {
  int id = 0;
  std::vector<std::pair<std::string, int64_t>> entries;
};

struct PageSpec {
  std::string name;                          // for logs and tests
  std::function<DialogTemplate()> makeTemplate;
  size_t recordSize = 0;                     // bytes of the record the page edits
  FieldBindings<RecordBytes> fields;
  std::vector<ItemDataList> itemData;        // filled in when the page is made

  template <class R>
  static PageSpec Of(std::string name, std::function<DialogTemplate()> makeTemplate, const FieldBindings<R>& fields) {
    PageSpec spec;
    spec.name = std::move(name);
    spec.makeTemplate = std::move(makeTemplate);
    spec.recordSize = sizeof(R);
    spec.fields = OverRecordBytes(fields);
    return spec;
  }
};

}  // namespace tavix::ui
