// Sealed texts and key files. The golden vector was computed by hand from the form in
// docs/device-passwords.md (openssl's AES-256-CTR and -ECB plus a GHASH of its own),
// never by this code.
#include "platform/SecretBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace tavix::platform {
namespace {

namespace fs = std::filesystem;
using tavix::test::MakeTempDir;
using tavix::test::ReadFile;
using tavix::test::WriteFile;

// Key 00 01 .. 1f, nonce a0 .. ab, text "demo", associated data "1001".
constexpr const char* kGolden = "$tavix$1$oKGio6Slpqeoqaqrgn0RQkXLAr9iZYfTB3rA3raVDOvx3RvGb9ujcNd81Rs=";

// Byte i has the value i, which gives the golden vector's key and also the one in the hand-written
// key file below.
SecretKey CountingKey() {
  SecretKey key;
  for (size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<uint8_t>(i);
  return key;
}

// Twelve bytes counting up from a0. A nonce must not repeat under one key in real use; it is fixed
// here only to make the sealed text repeatable.
std::array<uint8_t, kSecretNonceBytes> GoldenNonce() {
  std::array<uint8_t, kSecretNonceBytes> nonce{};
  for (size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<uint8_t>(0xa0 + i);
  return nonce;
}

// Opening and sealing are both held against the outside result, because a mistake made the same
// way in both would still pass a round trip.
TEST(SecretBox, GoldenVectorOpensAndIsWhatSealingWrites) {
  std::string text;
  ASSERT_EQ(OpenSealedText(CountingKey(), kGolden, "1001", text), OpenResult::Ok);
  EXPECT_EQ(text, "demo");
  std::string sealed;
  ASSERT_TRUE(SealTextWithNonceForTesting(CountingKey(), "demo", "1001", GoldenNonce(), sealed));
  EXPECT_EQ(sealed, kGolden);
}

// The results tell three situations apart: NotSealed for a text without the prefix, Malformed for
// a form that cannot be taken apart, and Failed for a well-formed one that does not match its key
// or associated data.
TEST(SecretBox, OpenRefusesEveryChange) {
  const std::string golden = kGolden;
  std::string flipped = golden;
  // The prefix takes 9 characters, so index 20 is the twelfth Base64 character, inside the nonce.
  // Swapping it for another valid letter keeps the form readable, so the result is Failed and not
  // Malformed.
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  SecretKey other = CountingKey();
  other.bytes[31] ^= 1;
  struct Case {
    std::string sealed;
    const SecretKey key;
    std::string associated;
    OpenResult result;
  } cases[] = {
      {golden, CountingKey(), "1002", OpenResult::Failed},     // another device
      {golden, other, "1001", OpenResult::Failed},             // another key
      {flipped, CountingKey(), "1001", OpenResult::Failed},    // changed bytes
      {"demo", CountingKey(), "1001", OpenResult::NotSealed},  // a plain value
      {"", CountingKey(), "1001", OpenResult::NotSealed},
      {"$tavix$2$" + golden.substr(9), CountingKey(), "1001", OpenResult::Malformed},  // unknown version
      {golden.substr(0, golden.size() - 4), CountingKey(), "1001", OpenResult::Malformed},
      {"$tavix$1$!!!!", CountingKey(), "1001", OpenResult::Malformed},
      {"$tavix$1$", CountingKey(), "1001", OpenResult::Malformed},
  };
  // The golden form decodes to 44 bytes: 12 of nonce, 16 of padded text and 16 of tag. Four
  // characters fewer leave 42 bytes, which fits no whole block, so that case is Malformed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sealed + " / " + c.associated);
    std::string text = "untouched";
    EXPECT_EQ(OpenSealedText(c.key, c.sealed, c.associated, text), c.result);
    // The caller's text must stay as it was on every refusal.
    EXPECT_EQ(text, "untouched");
  }
}

TEST(SecretBox, RoundTripsHideTheLengthAndUseFreshNonces) {
  SecretKey key;
  ASSERT_TRUE(GenerateSecretKey(key));
  std::vector<std::string> forms;
  // The lengths include the empty text and exactly 16 bytes, where the padding needs a further
  // block.
  for (std::string text : {"", "a", "12345678", "0123456789abcdef", "p\xC3\xA4ss \"<&>\""}) {
    std::string sealed;
    ASSERT_TRUE(SealText(key, text, "7", sealed));
    EXPECT_TRUE(IsSealedText(sealed));
    std::string back;
    ASSERT_EQ(OpenSealedText(key, sealed, "7", back), OpenResult::Ok);
    EXPECT_EQ(back, text);
    forms.push_back(sealed);
  }
  // Texts of up to 15 bytes give forms of one length; the same text sealed twice differs.
  EXPECT_EQ(forms[0].size(), forms[2].size());
  std::string again;
  ASSERT_TRUE(SealText(key, "a", "7", again));
  EXPECT_NE(again, forms[1]);
  std::string refused;
  // The length 3 is given so that the NUL is part of the text; without it the string would end
  // after "a".
  EXPECT_FALSE(SealText(key, std::string("a\0b", 3), "7", refused));
}

TEST(SecretKeyFile, IsCreatedOwnerOnlyAndReadBack) {
  const fs::path folder = MakeTempDir("key");
  const std::string path = DeviceKeyFilePath(folder.string() + "/");
  EXPECT_EQ(path, folder.string() + "/DeviceKey.dat");
  SecretKey key;
  // Reading alone reports a missing file and does not create one.
  EXPECT_EQ(ReadSecretKeyFile(path, key), KeyFileResult::Missing);
  ASSERT_TRUE(LoadOrCreateSecretKeyFile(path, key));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.rfind("tavix-key 1\n", 0), 0u);
  // The header line has 12 bytes with its break, then come 64 hex digits for the 32 key bytes and
  // a final line break.
  EXPECT_EQ(text.size(), 12u + 64u + 1u);
  SecretKey again;
  ASSERT_TRUE(LoadOrCreateSecretKeyFile(path, again));
  EXPECT_TRUE(again == key) << "an existing key is kept";
  // Nothing but the key file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(SecretKeyFile, HandWrittenFileIsReadAndADamagedOneSetAside) {
  const fs::path folder = MakeTempDir("keyread");
  const std::string path = (folder / "DeviceKey.dat").string();
  // Carriage returns and hex digits of either case are accepted.
  ASSERT_TRUE(WriteFile(path, "tavix-key 1\r\n000102030405060708090A0B0C0D0E0F101112131415161718191a1b1c1d1e1f\r\n"));
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  SecretKey key;
  ASSERT_EQ(ReadSecretKeyFile(path, key), KeyFileResult::Ok);
  EXPECT_TRUE(key == CountingKey());
  // The read above accepts the file with mode 0644; it is loading that narrows the permissions,
  // and it keeps the key.
  ASSERT_TRUE(LoadOrCreateSecretKeyFile(path, key));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a key readable by others is made owner-only";

  for (const char* damaged : {"tavix-key 1\n00\n", "tavix-key 2\n" "00010203", "", "garbage"}) {
    SCOPED_TRACE(damaged);
    // The folder is emptied for each case so that only this case's set-aside file is counted.
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(WriteFile(path, damaged));
    EXPECT_EQ(ReadSecretKeyFile(path, key), KeyFileResult::Malformed);
    SecretKey fresh;
    // Where the plain read only reports the damage, loading moves the file aside with its content
    // intact and writes a new key under the usual name.
    ASSERT_TRUE(LoadOrCreateSecretKeyFile(path, fresh));
    EXPECT_FALSE(fresh == CountingKey());
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind("DeviceKey.dat.bad-", 0) == 0) {
        ++aside;
        EXPECT_EQ(ReadFile(entry.path()), damaged);
      }
    }
    EXPECT_EQ(aside, 1);
  }
}

TEST(SecretKeyFile, WritersRacingForTheFirstKeyAgreeOnOne) {
  const std::string path = (MakeTempDir("keyrace") / "DeviceKey.dat").string();
  std::vector<SecretKey> keys(6);
  std::vector<std::thread> threads;
  // An int for each thread, not vector<bool>, whose packed bits would make the threads write to
  // the same memory.
  std::vector<int> ok(keys.size(), 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    threads.emplace_back([&, i] { ok[i] = LoadOrCreateSecretKeyFile(path, keys[i]) ? 1 : 0; });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(ok[i], 1);
    // A thread that loses the race must return the key that is in the file, or texts sealed with
    // its own key could not be opened later.
    EXPECT_TRUE(keys[i] == keys[0]);
  }
}

}  // namespace
}  // namespace tavix::platform
