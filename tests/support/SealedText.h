#pragma once
// Stored text with its sealed values and hashes cut out: a check that a clear secret or a
// short word is absent from a file then cannot match by chance inside their random bytes.
#include <regex>
#include <string>

namespace tavix::test {

// Each "$tavix$<v>$<base64>", "$pbkdf2-sha256$<n>$<hex>$<hex>" and "$sha256$<hex>" becomes
// "<sealed>"; the rest of the text is kept as it was.
inline std::string WithoutSealedValues(const std::string& text) {
  static const std::regex sealed(R"(\$(tavix\$[0-9]+|pbkdf2-sha256\$[0-9]+\$[0-9a-fA-F]*|sha256)\$[A-Za-z0-9+/=]*)");
  return std::regex_replace(text, sealed, "<sealed>");
}

}  // namespace tavix::test
