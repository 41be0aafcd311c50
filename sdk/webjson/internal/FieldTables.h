#pragma once
// The field table of each named configuration, built once from WebJsonRecords.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sdk/webjson/WebJson.h"

namespace tavix::webjson {

struct FieldTable {
  uint32_t size = 0;
  std::vector<std::unique_ptr<std::string>> names;  // the fields' name texts, at fixed addresses
  std::vector<WebJsonField> fields;                   // in offset order, covering every byte once
  std::unordered_map<std::string_view, size_t> index;  // field name -> position in fields
};

// The table of the name at index i of devproto::json::kNames.
const FieldTable& TableAt(size_t index);
// The table of a name, or null.
const FieldTable* TableOf(const char* name);

}  // namespace tavix::webjson
