#pragma once
// Password hashes and login tokens.
//
// A password is stored as "$pbkdf2-sha256$<iterations>$<salt hex>$<key hex>": PBKDF2 with
// HMAC-SHA256, a random 16-byte salt and a 32-byte derived key. Older files hold the
// scrambled form (decimal digits only), which never starts with '$'.
// A remembered-login token is 32 random bytes as hex; only "$sha256$<hex>" of it is stored.
#include <string>

namespace tavix {

// Iterations of a new hash: the default, and the bounds a configured value is clamped to.
constexpr int kPasswordHashDefaultIterations = 600000;
constexpr int kPasswordHashMinIterations = 1000;
constexpr int kPasswordHashMaxIterations = 10000000;

// A new salted hash of the password; empty when the random source or the hash fails.
// The iteration count is clamped to the bounds above.
std::string HashPassword(const std::string& password, int iterations);

// True when the text has the form of a password hash.
bool IsPasswordHash(const std::string& text);

// The one password check that every login, unlock, exit confirmation and password change
// goes through: with a stored hash the typed password is hashed the same way; without
// one it is compared with the clear password held in memory. Both comparisons take the
// same time whatever the texts hold. A malformed hash never matches.
bool VerifyPassword(const std::string& storedHash, const std::string& clearPassword, const std::string& typed);

// A fresh random token (64 hex characters); empty when the random source fails.
std::string MakeLoginToken();
// The stored form of a token.
std::string HashLoginToken(const std::string& token);
// True when the token is not empty and its hash equals the stored one (constant time).
bool VerifyLoginToken(const std::string& storedHash, const std::string& token);

}  // namespace tavix
