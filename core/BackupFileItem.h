#pragma once
// One backup job of the core's backup list: the file to copy, the folder to copy it into,
// and the result text the copy leaves.
#include <string>

namespace tavix {

struct BackupFileItem {
  std::string source;
  std::string destination;
  std::string result;
};

}  // namespace tavix
