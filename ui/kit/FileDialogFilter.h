#pragma once
// File chooser filters: the classic form "Text files (*.txt)|*.txt|All (*.*)|*.*||" (pairs
// of description and patterns; '|' or a zero byte between the pieces; patterns separated
// by ';') to Qt's "Text files (*.txt);;All (*.*)".
#include <string>

namespace tavix::ui {

// Each pair becomes "<description> (<patterns separated by blanks>)". A pattern list in
// parentheses at the end of the description is replaced by the pair's real patterns; a
// description without one gets them appended. Pairs without patterns are dropped.
std::string ConvertFileFilter(const std::string& classic);

}  // namespace tavix::ui
