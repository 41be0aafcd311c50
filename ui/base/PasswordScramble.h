#pragma once
// The stored form of passwords in settings files and the user store: four decimal
// characters per UTF-8 byte (see docs/password-scrambling.md). Keyless and reversible:
// it hides a password from a casual look, it does not protect it.
#include <cstddef>
#include <string>

namespace tavix {

// The offset added to the byte at position i: (i * 7 + 3) % 41. Part of the stored format.
int PasswordScrambleOffset(size_t position);

// Each byte of the password, as a signed 8-bit number, plus the offset of its position,
// written "%04d". Mode 0 only; any other mode gives "".
std::string ScramblePassword(const std::string& password, int mode);

// Reads groups of four characters (a final shorter group as it is), converts each like
// atoi, subtracts the offset and keeps the low byte. Mode 0 only; any other mode gives "".
std::string UnscramblePassword(const std::string& digits, int mode);

}  // namespace tavix
