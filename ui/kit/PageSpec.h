#pragma once
// A page that only shows and stores the fields of one record is data: its dialog template
// and a binding table over the record's bytes. The record is written as a packed struct
// (sizes and offsets asserted where it is declared); PageSpec::Of turns bindings over that
// struct into bindings over a buffer of its bytes, which the generic record page runs.
#include <algorithm>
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
// Field T of a struct R read from, and written into, the first sizeof(R) bytes of a buffer;
// a shorter buffer reads a zero value and takes no write.
template <class T, class R>
FieldAccess<RecordBytes, T> OverBytes(FieldBinding<R> binding) {
  static_assert(std::is_trivially_copyable_v<R>, "records are plain bytes");
  return {[binding](const RecordBytes& bytes) -> T {
            if (bytes.size() < sizeof(R)) return T{};
            R record;
            std::memcpy(&record, bytes.data(), sizeof(R));
            const FieldValue value = binding.Get(record);
            const T* typed = std::get_if<T>(&value);
            return typed ? *typed : T{};
          },
          [binding](RecordBytes& bytes, const T& value) {
            if (bytes.size() < sizeof(R)) return;
            R record;
            std::memcpy(&record, bytes.data(), sizeof(R));
            binding.Set(record, FieldValue(value));
            std::memcpy(bytes.data(), &record, sizeof(R));
          }};
}
}  // namespace field_detail

// Bindings over a record struct as bindings over its bytes.
template <class R>
FieldBindings<RecordBytes> OverRecordBytes(const FieldBindings<R>& fields) {
  FieldBindings<RecordBytes> out;
  for (const FieldBinding<R>& b : fields.Bindings()) {
    FieldBinding<RecordBytes> converted;
    converted.params = b.params;
    switch (b.field.index()) {
      case 0:
        converted.field = FieldRef<RecordBytes, std::string>(field_detail::OverBytes<std::string>(b));
        break;
      case 1:
        converted.field = FieldRef<RecordBytes, int64_t>(field_detail::OverBytes<int64_t>(b));
        break;
      case 2:
        converted.field = FieldRef<RecordBytes, uint64_t>(field_detail::OverBytes<uint64_t>(b));
        break;
      default:
        converted.field = FieldRef<RecordBytes, double>(field_detail::OverBytes<double>(b));
        break;
    }
    out.Add(std::move(converted));
  }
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
