/*
 * Seals short texts with AES-256-GCM into a marked base64 form, opens them again, and manages the
 * key file that makes this possible. Sealing draws a nonce, pads the text, encrypts and encodes;
 * opening checks the form from the outside in, and hands out text once the tag has verified. The
 * key loader reads the file, or creates it and reads again when another writer got there first.
 * Sealed values can be opened just as long as their key survives, so the loader avoids overwriting
 * an existing key file.
 */
#include "platform/SecretBox.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace tavix::platform {
namespace {

constexpr std::string_view kVersion1 = "1$";
// Limit on the text before padding; OpenSealedText also derives its bound on the encoded length
// from it.
constexpr size_t kMaxSealedText = 4096;
constexpr size_t kPadBlock = 16;
constexpr std::string_view kKeyFileHeader = "tavix-key 1";


// Freeing the context also clears the key material inside it, and the unique_ptr makes that happen
// on every return path.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Holds a secret text and wipes it when it goes.
struct WipedString {
  std::string bytes;
  ~WipedString() { WipeBytes(bytes.data(), bytes.size()); }
};

// Shared by SealText and the variant with a given nonce. The output is cleared first, so a false
// return leaves it empty. Zero bytes in the text are refused because opening takes the first one
// as the start of the padding.
bool SealWithNonce(const SecretKey& key, std::string_view text, std::string_view associated,
                   const uint8_t* nonce, std::string& sealed) {
  sealed.clear();
  if (text.size() > kMaxSealedText || text.find('\0') != std::string_view::npos) return false;
  if (associated.size() > static_cast<size_t>(INT32_MAX)) return false;
  WipedString plain;
  plain.bytes.assign(text);
  // Rounds up to whole blocks: 5 bytes become 16, 16 stay 16, 17 become 32. The max() covers the
  // empty text, which would otherwise round to 0.
  plain.bytes.resize(std::max(kPadBlock, (text.size() + kPadBlock - 1) / kPadBlock * kPadBlock), '\0');

  // Nonce, ciphertext and tag share one buffer: a 5-byte text takes 12 + 16 + 16 = 44 bytes, which
  // is 60 base64 characters.
  std::string raw(kSecretNonceBytes + plain.bytes.size() + kSecretTagBytes, '\0');
  auto* out = reinterpret_cast<uint8_t*>(raw.data());
  std::memcpy(out, nonce, kSecretNonceBytes);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  int final = 0;
  // The order matters: cipher, nonce length, key and nonce, associated data (null output), text,
  // final, tag. GCM does not buffer partial blocks, so the update writes every byte and the final
  // step adds none; the tag can be fetched only after that step.
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kSecretNonceBytes), nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const uint8_t*>(associated.data()),
                        static_cast<int>(associated.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), out + kSecretNonceBytes, &written,
                        reinterpret_cast<const uint8_t*>(plain.bytes.data()),
                        static_cast<int>(plain.bytes.size())) == 1 &&
      static_cast<size_t>(written) == plain.bytes.size() &&
      EVP_EncryptFinal_ex(ctx.get(), out + kSecretNonceBytes + written, &final) == 1 && final == 0 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kSecretTagBytes),
                          out + kSecretNonceBytes + plain.bytes.size()) == 1;
  if (!ok) return false;
  sealed = std::string(kSealedTextMark) + std::string(kVersion1) + EncodeBase64(out, raw.size());
  return true;
}

// Upper-case digits are accepted too, although SecretKeyFileText writes lower case; -1 marks any
// other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A bad digit can leave the key partly overwritten, so callers should parse into a temporary, as
// ReadSecretKeyFile does.
bool ParseKeyFile(const std::string& text, SecretKey& key) {
  // "tavix-key 1\n" + 64 hex digits + optional "\n" (a "\r" before either is allowed).
  size_t pos = text.find('\n');
  if (pos == std::string::npos) return false;
  std::string_view header(text.data(), pos);
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  if (header != kKeyFileHeader) return false;
  std::string_view body(text.data() + pos + 1, text.size() - pos - 1);
  // The newline goes first, since a CRLF ending has its '\r' in front of it. Just one line end is
  // removed: a further blank line fails the length check.
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  if (body.size() != kSecretKeyBytes * 2) return false;
  for (size_t i = 0; i < kSecretKeyBytes; ++i) {
    const int hi = HexValue(body[2 * i]);
    const int lo = HexValue(body[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    key.bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

// Creates the file with the bytes, owner-only, unless something is already at the path:
// 0, EEXIST, or the error of the step that failed (nothing is left behind then).
int CreateExclusive(const std::string& path, const std::string& bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file sits in the target's folder because link() cannot cross file systems. The
  // path gets its name only once the content is complete, so a reader never sees half a key.
  std::string temp = folder + "." + name + ".tmp-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  // Sets the exact mode whatever the umask is, before any key byte is written.
  if (fchmod(fd, 0600) != 0) error = errno;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error == 0 && AtomicWriteSync() && fsync(fd) != 0) error = errno;
  // A close failure counts as a write failure, but does not hide an earlier error.
  if (::close(fd) != 0 && error == 0) error = errno;
  // link() never replaces: a key another writer made first wins.
  if (error == 0 && ::link(temp.c_str(), path.c_str()) != 0) error = errno;
  ::unlink(temp.c_str());
  // Syncing the folder makes the new name itself durable. Failures here are ignored, as the key
  // file is already in place.
  if (error == 0 && AtomicWriteSync() && !folder.empty()) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      ::close(dir);
    }
  }
  return error;
}

}  // namespace

void WipeBytes(void* data, size_t length) {
  // The check lets empty buffers through without a call.
  if (data != nullptr && length > 0) OPENSSL_cleanse(data, length);
}

// On false the key may be partly filled and must not be used.
bool GenerateSecretKey(SecretKey& key) { return FillRandom(key.bytes.data(), key.bytes.size()); }

// substr() shortens to what is there, so a text shorter than the mark compares unequal.
bool IsSealedText(std::string_view text) { return text.substr(0, kSealedTextMark.size()) == kSealedTextMark; }

bool SealText(const SecretKey& key, std::string_view text, std::string_view associated, std::string& sealed) {
  std::array<uint8_t, kSecretNonceBytes> nonce{};
  // Without a fresh nonce nothing is sealed; the output is cleared so that an old value cannot
  // pass for the result.
  if (!FillRandom(nonce.data(), nonce.size())) {
    sealed.clear();
    return false;
  }
  return SealWithNonce(key, text, associated, nonce.data(), sealed);
}

bool SealTextWithNonceForTesting(const SecretKey& key, std::string_view text, std::string_view associated,
                                 const std::array<uint8_t, kSecretNonceBytes>& nonce, std::string& sealed) {
  return SealWithNonce(key, text, associated, nonce.data(), sealed);
}

// The checks run from cheap to costly: mark, version, length, base64, block size, then decryption.
// The output is assigned just before Ok, so on any other result the caller's text is unchanged.
OpenResult OpenSealedText(const SecretKey& key, std::string_view sealed, std::string_view associated,
                          std::string& text) {
  if (!IsSealedText(sealed)) return OpenResult::NotSealed;
  std::string_view rest = sealed.substr(kSealedTextMark.size());
  if (rest.substr(0, kVersion1.size()) != kVersion1) return OpenResult::Malformed;
  rest.remove_prefix(kVersion1.size());
  // Bounds the work before decoding. The limit is (4096 + 64) * 2 = 8320 characters, while the
  // longest value SealText makes has 4124 raw bytes, or 5500 characters.
  if (rest.size() > (kMaxSealedText + 64) * 2) return OpenResult::Malformed;
  std::vector<uint8_t> raw;
  if (!DecodeBase64(rest, raw)) return OpenResult::Malformed;
  // The smallest valid value is 12 + 16 + 16 = 44 bytes, since even an empty text is padded to one
  // block.
  if (raw.size() < kSecretNonceBytes + kPadBlock + kSecretTagBytes) return OpenResult::Malformed;
  const size_t cipherSize = raw.size() - kSecretNonceBytes - kSecretTagBytes;
  if (cipherSize % kPadBlock != 0) return OpenResult::Malformed;
  if (associated.size() > static_cast<size_t>(INT32_MAX)) return OpenResult::Failed;

  uint8_t* bytes = raw.data();
  WipedString plain;
  plain.bytes.assign(cipherSize, '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  int final = 0;
  // The nonce is read from the front of the raw bytes, and the associated data must equal what was
  // given at sealing. The expected tag has to be set before the final step, which compares it;
  // until that step returns 1 the decrypted bytes are unverified and must not be used.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kSecretNonceBytes), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), bytes) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const uint8_t*>(associated.data()),
                        static_cast<int>(associated.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.bytes.data()), &written,
                        bytes + kSecretNonceBytes, static_cast<int>(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kSecretTagBytes),
                          bytes + kSecretNonceBytes + cipherSize) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.bytes.data()) + written, &final) == 1;
  if (!ok) return OpenResult::Failed;
  // A text that fills its blocks exactly, such as one of 16 bytes, has no padding and so no zero
  // byte.
  const size_t end = plain.bytes.find('\0');
  // The padding is zero bytes only, and there is less than one block of it.
  const size_t length = end == std::string::npos ? plain.bytes.size() : end;
  for (size_t i = length; i < plain.bytes.size(); ++i) {
    if (plain.bytes[i] != '\0') return OpenResult::Malformed;
  }
  // A 20-byte text in 48 bytes has 28 bytes of padding and is refused, as sealing would have used
  // 32. Length 0 is exempt because an empty text is stored as a full block of padding.
  if (plain.bytes.size() - length >= kPadBlock && length != 0) return OpenResult::Malformed;
  text.assign(plain.bytes.data(), length);
  return OpenResult::Ok;
}

// Gives 12 + 64 + 1 = 77 bytes that ParseKeyFile reads back. The result holds the key in clear, so
// the caller should wipe it.
std::string SecretKeyFileText(const SecretKey& key) {
  static const char kHex[] = "0123456789abcdef";
  std::string text(kKeyFileHeader);
  text += '\n';
  for (uint8_t b : key.bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  text += '\n';
  return text;
}

// Parses into a local key and copies it on success, so the caller's key is unchanged on every
// other result.
KeyFileResult ReadSecretKeyFile(const std::string& path, SecretKey& key) {
  WipedString text;
  switch (detail::ReadWholeFile(path, text.bytes)) {
    case detail::ReadResult::Missing:
      return KeyFileResult::Missing;
    case detail::ReadResult::Failed:
      return KeyFileResult::Unreadable;
    case detail::ReadResult::Ok:
      break;
  }
  SecretKey read;
  if (!ParseKeyFile(text.bytes, read)) return KeyFileResult::Malformed;
  key = read;
  return KeyFileResult::Ok;
}

// Up to three passes, because some outcomes need another look: a damaged file is moved away and
// the next pass finds it missing, and a lost creation race is settled by reading the winner's key.
// Damaged, then race lost, then read uses all three.
bool LoadOrCreateSecretKeyFile(const std::string& path, SecretKey& key) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (ReadSecretKeyFile(path, key)) {
      case KeyFileResult::Ok: {
        struct stat info {};
        // The mask 077 selects the group and other bits: 0644 leaves 044 and is tightened, 0600
        // leaves 0. A failed chmod gives a warning, but the key is still used.
        if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
          if (::chmod(path.c_str(), 0600) == 0) {
            TAVIX_LOG_WARN("key file " + path + " was readable by others; made owner-only");
          } else {
            TAVIX_LOG_WARN("key file " + path + " is readable by others and cannot be made owner-only: " +
                           std::strerror(errno));
          }
        }
        return true;
      }
      // An unreadable file may still hold the right key; replacing it would make every value
      // sealed under that key impossible to open.
      case KeyFileResult::Unreadable:
        TAVIX_LOG_WARN("key file " + path + " cannot be read; it is left as it is");
        return false;
      case KeyFileResult::Malformed: {
        const std::string aside = SetFileAside(path);
        if (aside.empty()) {
          TAVIX_LOG_WARN("key file " + path + " is damaged and cannot be set aside: " + std::strerror(errno));
          return false;
        }
        TAVIX_LOG_WARN("key file " + path + " is damaged; kept as " + aside + ", a new key is made");
        // Leaves the switch, not the loop, so the next pass can create the new file.
        break;
      }
      case KeyFileResult::Missing: {
        SecretKey fresh;
        if (!GenerateSecretKey(fresh)) {
          TAVIX_LOG_WARN("no random source for a new key of " + path);
          return false;
        }
        WipedString text;
        text.bytes = SecretKeyFileText(fresh);
        const int error = CreateExclusive(path, text.bytes);
        if (error == 0) {
          // The key is handed out only after its file exists; otherwise values could be sealed
          // under a key that is lost at exit.
          key = fresh;
          return true;
        }
        if (error != EEXIST) {
          TAVIX_LOG_WARN("cannot create key file " + path + ": " + std::strerror(error));
          return false;
        }
        break;  // another writer was first: read its key
      }
    }
  }
  return false;
}

// "/a" and "/a/" both give "/a/DeviceKey.dat"; an empty folder gives the bare name, relative to
// the working directory.
std::string DeviceKeyFilePath(const std::string& programFolder) {
  if (programFolder.empty() || programFolder.back() == '/') return programFolder + kDeviceKeyFileName;
  return programFolder + "/" + kDeviceKeyFileName;
}

}  // namespace tavix::platform
