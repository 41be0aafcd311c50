#pragma once
// A WHERE clause assembled from fixed SQL fragments with '?' placeholders, and the values
// to bind to them in order. Only the fragments (constants of the caller) become SQL text;
// every value is bound.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "config/internal/SqliteStatement.h"

namespace tavix {

class SqlConditions {
 public:
  using Value = std::variant<int64_t, std::string>;

  // Adds "fragment" joined with AND; the values fill its placeholders in order.
  void Add(const char* fragment, std::vector<Value> values = {});
  // Adds "column IN (?, ...)" or "column NOT IN (?, ...)" for a non-empty list.
  void AddIn(const char* column, const std::vector<int32_t>& list, bool negate);

  bool empty() const { return clause_.empty(); }
  // Number of values bound by BindTo; a statement's own parameters follow them.
  int valueCount() const { return static_cast<int>(values_.size()); }
  // " WHERE a AND b", or the empty text when nothing was added.
  std::string Where() const;
  // Binds the values from parameter 1 on.
  void BindTo(SqliteStatement& statement) const;

 private:
  std::string clause_;
  std::vector<Value> values_;
};

}  // namespace tavix
