#pragma once
// Short secrets kept in files that other people may read (device passwords): AES-256-GCM
// with a random 256-bit key kept in an owner-only key file, in a marked, versioned text
// form (docs/device-passwords.md):
//   "$tavix$1$" + base64(nonce[12] | ciphertext | tag[16])
// The plaintext is the text's bytes padded with zero bytes to a multiple of 16 (at least
// 16), so the form does not tell short texts apart by length. Associated data (a device id,
// say) binds a sealed value to its place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Export.h"

namespace tavix::platform {

inline constexpr size_t kSecretKeyBytes = 32;
inline constexpr size_t kSecretNonceBytes = 12;
inline constexpr size_t kSecretTagBytes = 16;
// The mark every sealed text starts with; the version and a '$' follow it.
inline constexpr std::string_view kSealedTextMark = "$tavix$";
// The file that holds a program folder's key, in that folder.
inline constexpr const char* kDeviceKeyFileName = "DeviceKey.dat";

// Overwrites the bytes in a way the compiler keeps.
TAVIX_PLATFORM_API void WipeBytes(void* data, size_t length);

struct SecretKey {
  std::array<uint8_t, kSecretKeyBytes> bytes{};
  SecretKey() = default;
  SecretKey(const SecretKey&) = default;
  SecretKey& operator=(const SecretKey&) = default;
  ~SecretKey() { WipeBytes(bytes.data(), bytes.size()); }
  bool operator==(const SecretKey& other) const { return bytes == other.bytes; }
};

// A fresh key from the system's random source; false when none can be read.
TAVIX_PLATFORM_API bool GenerateSecretKey(SecretKey& key);

// True when the text carries the mark (of any version): it is meant as a sealed value.
TAVIX_PLATFORM_API bool IsSealedText(std::string_view text);

// Seals a text (no zero bytes, at most 4096 bytes) under the key with a fresh random
// nonce. False when the text is refused or no random nonce can be had.
TAVIX_PLATFORM_API bool SealText(const SecretKey& key, std::string_view text, std::string_view associated,
                                 std::string& sealed);
// The same with a given nonce. Tests only: a nonce must never be used twice with a key.
TAVIX_PLATFORM_API bool SealTextWithNonceForTesting(const SecretKey& key, std::string_view text,
                                                    std::string_view associated,
                                                    const std::array<uint8_t, kSecretNonceBytes>& nonce,
                                                    std::string& sealed);

enum class OpenResult {
  Ok,
  NotSealed,  // no mark: a plain value
  Malformed,  // marked, but not a version-1 value this code can read
  Failed,     // another key, other associated data, or changed bytes
};
// Opens a sealed text; text is set only for Ok.
TAVIX_PLATFORM_API OpenResult OpenSealedText(const SecretKey& key, std::string_view sealed,
                                             std::string_view associated, std::string& text);

// The key file: the line "tavix-key 1", then the key as 64 lowercase hex digits on a line.
enum class KeyFileResult { Ok, Missing, Unreadable, Malformed };
TAVIX_PLATFORM_API KeyFileResult ReadSecretKeyFile(const std::string& path, SecretKey& key);
// The text of a key file holding the key.
TAVIX_PLATFORM_API std::string SecretKeyFileText(const SecretKey& key);
// Reads the key file, or makes a new key and creates the file owner-only (0600) without
// ever replacing a file another writer made first. A malformed file is set aside as
// "<path>.bad-<YYYYmmdd-HHMMSS>" with a warning and replaced by a new key; an unreadable
// one is left alone (false). A key file readable by others is made owner-only.
TAVIX_PLATFORM_API bool LoadOrCreateSecretKeyFile(const std::string& path, SecretKey& key);

// The key file of a program folder (ending with '/').
TAVIX_PLATFORM_API std::string DeviceKeyFilePath(const std::string& programFolder);

}  // namespace tavix::platform
