/*
 * Pins down the text format and the matching rules of the password and login token functions.
 * Hashes are made at 1000 or 2000 iterations and then verified, damaged or compared as text.
 * VerifyPassword takes the stored hash, the stored clear password and the typed one, and the clear
 * one counts just when the hash is empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/PasswordHash.h"

namespace tavix {
namespace {

TEST(PasswordHashTest, HashVerifiesOnlyTheSamePassword) {
  const std::string hash = HashPassword("s3cret", 1000);
  ASSERT_TRUE(IsPasswordHash(hash));
  EXPECT_EQ(hash.rfind("$pbkdf2-sha256$1000$", 0), 0u);
  EXPECT_TRUE(VerifyPassword(hash, "", "s3cret"));
  EXPECT_FALSE(VerifyPassword(hash, "", "s3cret "));
  EXPECT_FALSE(VerifyPassword(hash, "", ""));
  // The clear form is ignored once a hash is held.
  EXPECT_FALSE(VerifyPassword(hash, "other", "other"));
}

TEST(PasswordHashTest, SaltMakesEveryHashDifferent) {
  EXPECT_NE(HashPassword("same", 1000), HashPassword("same", 1000));
}

TEST(PasswordHashTest, IterationsAreClampedAndKeptInTheHash) {
  // A request for 1 iteration is raised to 1000. The cost stands in the text itself, so verifying
  // needs no separate setting.
  EXPECT_EQ(HashPassword("x", 1).rfind("$pbkdf2-sha256$1000$", 0), 0u);
  const std::string hash = HashPassword("x", 2000);
  EXPECT_EQ(hash.rfind("$pbkdf2-sha256$2000$", 0), 0u);
  EXPECT_TRUE(VerifyPassword(hash, "", "x"));
}

TEST(PasswordHashTest, MalformedHashesNeverMatch) {
  const std::string good = HashPassword("pw", 1000);
  // Each entry breaks one rule, such as an iteration count of 0 or 99999999, a salt that is not
  // hex, 62 digest digits instead of 64, or one character too many or too few.
  const std::vector<std::string> bad = {
      "$pbkdf2-sha256$",
      "$pbkdf2-sha256$0$00$" + std::string(64, '0'),
      "$pbkdf2-sha256$99999999$00$" + std::string(64, '0'),
      "$pbkdf2-sha256$1000$zz$" + std::string(64, '0'),
      "$pbkdf2-sha256$1000$00$" + std::string(62, '0'),
      good + "$",
      good.substr(0, good.size() - 1),
      "011801110116013801320154",
  };
  for (const std::string& text : bad) {
    EXPECT_FALSE(IsPasswordHash(text)) << text;
    // The clear password would match here, so a false result shows that a malformed hash does not
    // fall back to it.
    EXPECT_FALSE(VerifyPassword(text, "pw", "pw")) << text;
  }
}

TEST(PasswordHashTest, ClearPasswordsCompareExactly) {
  EXPECT_TRUE(VerifyPassword("", "qelvo", "qelvo"));
  EXPECT_TRUE(VerifyPassword("", "", ""));
  EXPECT_FALSE(VerifyPassword("", "qelvo", "Qelvo"));
  // The explicit length of 7 keeps the zero byte and the x. A comparison that stopped at the zero
  // byte would see five equal characters and accept.
  EXPECT_FALSE(VerifyPassword("", "qelvo", std::string("qelvo\0x", 7)));
}

TEST(PasswordHashTest, TokensAreRandomAndCheckedByHash) {
  const std::string token = MakeLoginToken();
  ASSERT_EQ(token.size(), 64u);
  EXPECT_NE(token, MakeLoginToken());
  const std::string stored = HashLoginToken(token);
  EXPECT_EQ(stored.find(token), std::string::npos);
  EXPECT_TRUE(VerifyLoginToken(stored, token));
  EXPECT_FALSE(VerifyLoginToken(stored, MakeLoginToken()));
  EXPECT_FALSE(VerifyLoginToken(stored, ""));
  EXPECT_FALSE(VerifyLoginToken("", token));
  // Even a stored hash of the empty token must not let an empty token in.
  EXPECT_FALSE(VerifyLoginToken(HashLoginToken(""), ""));
}

}  // namespace
}  // namespace tavix
