/*
 * Hashes and checks operator passwords and login tokens with OpenSSL. Passwords go through salted
 * PBKDF2 and are stored as prefix, iteration count, salt and key in one text, which ParseHash
 * takes apart again so that VerifyPassword can repeat the derivation with the same values. Tokens
 * are random and stored as a prefixed SHA-256 digest. Both checks end in SameDigest, and the
 * functions that draw random bytes return an empty string on failure.
 */
#include "config/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <vector>


namespace tavix {
namespace {

constexpr const char* kHashPrefix = "$pbkdf2-sha256$";
constexpr const char* kTokenPrefix = "$sha256$";
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;

std::string ToHex(const unsigned char* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0F]);
  }
  return out;
}

// Accepts both letter cases: "1f" and "1F" give the byte 31. Empty text succeeds with no bytes, so
// callers must check the length, and after a failure out may hold the bytes decoded so far.
bool FromHex(const std::string& text, std::vector<unsigned char>& out) {
  if (text.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]);
    int lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<unsigned char>(hi << 4 | lo));
  }
  return true;
}

bool DeriveKey(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
               unsigned char* key, size_t keySize) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(keySize),
                           key) == 1;
}

struct ParsedHash {
  int iterations = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> key;
};

// Accepts only the exact layout HashPassword writes, with two further dollar signs after the
// prefix. In a rest beginning "5000$ab12$" they stand at a = 4 and b = 9, so the salt text is the
// four characters between. On false, out may be partly filled.
bool ParseHash(const std::string& text, ParsedHash& out) {
  const std::string prefix = kHashPrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = text.substr(prefix.size());
  size_t a = rest.find('$');
  if (a == std::string::npos) return false;
  size_t b = rest.find('$', a + 1);
  if (b == std::string::npos || rest.find('$', b + 1) != std::string::npos) return false;
  std::string iterText = rest.substr(0, a);
  // Nine digits at most keep the number within an int, so std::stoi cannot throw; the digit test
  // also rules out signs and spaces.
  if (iterText.empty() || iterText.size() > 9 ||
      !std::all_of(iterText.begin(), iterText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  out.iterations = std::stoi(iterText);
  // The upper limit bounds the time a stored count can make VerifyPassword spend.
  if (out.iterations < 1 || out.iterations > kPasswordHashMaxIterations) return false;
  if (!FromHex(rest.substr(a + 1, b - a - 1), out.salt) || out.salt.empty()) return false;
  // The exact key length matters because VerifyPassword compares kKeyBytes bytes without looking
  // at the size again.
  if (!FromHex(rest.substr(b + 1), out.key) || out.key.size() != kKeyBytes) return false;
  return true;
}

// Equal-length digests compared in constant time.
bool SameDigest(const unsigned char* a, const unsigned char* b, size_t size) {
  return CRYPTO_memcmp(a, b, size) == 0;
}

std::string Sha256(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace

// A count outside the permitted range is moved to its nearest limit. Callers must not store an
// empty result as a hash, because VerifyPassword takes an empty hash to mean that the clear
// password applies.
std::string HashPassword(const std::string& password, int iterations) {
  iterations = std::clamp(iterations, kPasswordHashMinIterations, kPasswordHashMaxIterations);
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
  unsigned char key[kKeyBytes];
  if (!DeriveKey(password, salt, iterations, key, sizeof key)) return {};
  return std::string(kHashPrefix) + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
         ToHex(key, sizeof key);
}

bool IsPasswordHash(const std::string& text) {
  ParsedHash parsed;
  return ParseHash(text, parsed);
}

bool VerifyPassword(const std::string& storedHash, const std::string& clearPassword, const std::string& typed) {
  // A stored hash decides alone: if it is malformed the check fails and does not fall back to the
  // clear password.
  if (!storedHash.empty()) {
    ParsedHash parsed;
    if (!ParseHash(storedHash, parsed)) return false;
    unsigned char key[kKeyBytes];
    if (!DeriveKey(typed, parsed.salt, parsed.iterations, key, sizeof key)) return false;
    return SameDigest(key, parsed.key.data(), kKeyBytes);
  }
  // Clear passwords are compared through their digests, so the time does not depend on
  // where the texts differ or on their lengths.
  std::string a = Sha256(clearPassword);
  std::string b = Sha256(typed);
  return SameDigest(reinterpret_cast<const unsigned char*>(a.data()),
                    reinterpret_cast<const unsigned char*>(b.data()), a.size());
}

std::string MakeLoginToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  return ToHex(bytes, sizeof bytes);
}

// No salt is used, so the same token gives the same text each time, which VerifyLoginToken relies
// on.
std::string HashLoginToken(const std::string& token) {
  std::string digest = Sha256(token);
  return std::string(kTokenPrefix) + ToHex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
}

bool VerifyLoginToken(const std::string& storedHash, const std::string& token) {
  // MakeLoginToken returns an empty token on failure, and such a token must not match anything.
  if (token.empty() || storedHash.empty()) return false;
  std::string computed = HashLoginToken(token);
  // SameDigest reads the same number of bytes from both texts, so the lengths must agree first.
  // The comparison is on the text itself, so a digest stored in capital letters does not match.
  if (computed.size() != storedHash.size()) return false;
  return SameDigest(reinterpret_cast<const unsigned char*>(computed.data()),
                    reinterpret_cast<const unsigned char*>(storedHash.data()), computed.size());
}

}  // namespace tavix
