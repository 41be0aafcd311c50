/*
 * Builds a WHERE clause and its parameter list side by side, so values reach the SQL only through
 * placeholders. BindTo numbers the values from 1 in the order they were added, so each fragment
 * needs as many "?" as values.
 */
#include "config/internal/SqlConditions.h"

namespace tavix {

void SqlConditions::Add(const char* fragment, std::vector<Value> values) {
  if (!clause_.empty()) clause_ += " AND ";
  // The parentheses keep an OR inside a fragment from mixing with the joining AND.
  clause_ += '(';
  clause_ += fragment;
  clause_ += ')';
  for (auto& value : values) values_.push_back(std::move(value));
}

void SqlConditions::AddIn(const char* column, const std::vector<int32_t>& list, bool negate) {
  // An empty list adds no condition, with or without negate.
  if (list.empty()) return;
  std::string fragment = column;
  fragment += negate ? " NOT IN (" : " IN (";
  // Three values give "?,?,?".
  for (size_t i = 0; i < list.size(); ++i) fragment += i ? ",?" : "?";
  fragment += ')';
  std::vector<Value> values(list.begin(), list.end());
  Add(fragment.c_str(), std::move(values));
}

std::string SqlConditions::Where() const { return clause_.empty() ? std::string() : " WHERE " + clause_; }

void SqlConditions::BindTo(SqliteStatement& statement) const {
  int index = 1;
  for (const auto& value : values_) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
      statement.Bind(index++, *number);
    } else {
      statement.Bind(index++, std::get<std::string>(value));
    }
  }
}

}  // namespace tavix
