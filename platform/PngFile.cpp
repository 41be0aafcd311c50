/*
 * Encodes an RGB buffer as a PNG in memory, then puts it on disk through a temporary file. Rows
 * are gathered with a filter byte each, deflated as one zlib stream and wrapped in chunks framed
 * by length and CRC; the target path is touched only by the final rename.
 */
#include "platform/PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>

namespace tavix::platform {
namespace {

void PutBig(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
  PutBig(file, static_cast<uint32_t>(data.size()));
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length, hence a start taken after the length
  // was written.
  PutBig(file, static_cast<uint32_t>(crc32(0L, file.data() + start, static_cast<uInt>(file.size() - start))));
}

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return fail("no picture");
  }
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw;
  // One extra byte per row for the filter: a 2 x 2 picture takes (6 + 1) * 2 = 14 bytes.
  raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    const uint8_t* row = &rgb[static_cast<size_t>(y) * rowBytes];
    raw.insert(raw.end(), row, row + rowBytes);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    return fail("compression failed");
  }
  packed.resize(packedSize);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig(header, static_cast<uint32_t>(width));
  PutBig(header, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 2 (RGB), standard compression and filter methods, no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});
  const std::string part = path + ".part";
  FILE* out = std::fopen(part.c_str(), "wb");
  if (out == nullptr) return fail("cannot write " + path);
  bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Closing flushes buffered bytes and can fail too; it stands before "&& ok" so that the file is
  // closed even after a short write.
  ok = (std::fclose(out) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(part, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(part, ec);
    return fail("cannot write " + path);
  }
  return true;
}

}  // namespace tavix::platform
