// PNG files of the display outputs (zlib), and the I420 to BGRA conversion.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "sdk/trimedia/BoardState.h"

namespace tavix::trimedia {
namespace {

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void PutBig(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
  PutBig(file, static_cast<uint32_t>(data.size()));
  size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  uLong crc = crc32(0L, file.data() + start, static_cast<uInt>(file.size() - start));
  PutBig(file, static_cast<uint32_t>(crc));
}

}  // namespace

void I420ToBgra(const Picture& picture, std::vector<uint8_t>& out) {
  const int w = picture.width, h = picture.height;
  out.assign(static_cast<size_t>(w) * h * 4, 0);
  if (w == 0 || h == 0) return;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int Y = picture.Y()[y * w + x] - 16;
      int U = picture.U()[(y / 2) * (w / 2) + x / 2] - 128;
      int V = picture.V()[(y / 2) * (w / 2) + x / 2] - 128;
      int c = 298 * Y;
      uint8_t* p = &out[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = Clamp((c + 516 * U + 128) >> 8);
      p[1] = Clamp((c - 100 * U - 208 * V + 128) >> 8);
      p[2] = Clamp((c + 409 * V + 128) >> 8);
      p[3] = 255;
    }
  }
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  std::vector<uint8_t> bgra;
  I420ToBgra(picture, bgra);
  const int w = picture.width, h = picture.height;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(w * 3 + 1) * h);
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
      raw.push_back(p[2]);
      raw.push_back(p[1]);
      raw.push_back(p[0]);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    if (error) *error = "compression failed";
    return false;
  }
  packed.resize(packedSize);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig(header, static_cast<uint32_t>(w));
  PutBig(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});
  // Written beside and renamed, so that a reader never sees half a file.
  std::string temporary = path + ".part";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  ok = (std::fclose(out) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temporary, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temporary, ec);
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tavix::trimedia
