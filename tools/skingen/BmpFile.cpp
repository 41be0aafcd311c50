/*
 * Turns a picture into the bytes of a BMP file, keeping the shortest of up to three encodings. The
 * 24-bit form is built first and serves as the fallback. When the picture has at most 256 colours,
 * a palette and rows of palette indices are built, and two 8-bit forms compete with it. Each
 * encoder makes just the pixel bytes and passes them to one shared function that puts the headers
 * and palette in front. The index rows are collected bottom row first, so the 8-bit encoders write
 * them in the order they get them.
 */
#include "tools/skingen/BmpFile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace tavix::skingen {

namespace {

constexpr int kDotsPerMetre = 3780;  // 96 dpi
constexpr uint32_t kPlain = 0, kRle8 = 1;
// The 14-byte file header and the 40-byte info header; the palette follows directly.
constexpr size_t kHeaderBytes = 14 + 40;

// Low byte first, as BMP stores its numbers: 0x1234 becomes 34 12.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string File(const QImage& image, int bits, uint32_t compression, const std::vector<QRgb>& palette,
                 const std::string& pixels) {
  // With two palette colours the pixels start at 54 + 4 * 2 = 62.
  const auto offset = static_cast<uint32_t>(kHeaderBytes + 4 * palette.size());
  std::string out;
  out.reserve(offset + pixels.size());
  out += "BM";
  Put32(out, offset + static_cast<uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(image.width()));
  Put32(out, static_cast<uint32_t>(image.height()));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, compression);
  Put32(out, static_cast<uint32_t>(pixels.size()));
  Put32(out, kDotsPerMetre);
  Put32(out, kDotsPerMetre);
  Put32(out, static_cast<uint32_t>(palette.size()));
  Put32(out, 0);
  for (const QRgb c : palette) {
    out += static_cast<char>(qBlue(c));
    out += static_cast<char>(qGreen(c));
    out += static_cast<char>(qRed(c));
    out += '\0';
  }
  return out + pixels;
}

std::string Plain24(const QImage& image) {
  const int width = image.width();
  // BMP rows fill whole groups of four bytes: a width of 5 gives (15 + 3) & ~3 = 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::string pixels;
  pixels.reserve(stride * static_cast<size_t>(image.height()));
  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const size_t start = pixels.size();
    for (int x = 0; x < width; ++x) {
      pixels += static_cast<char>(qBlue(line[x]));
      pixels += static_cast<char>(qGreen(line[x]));
      pixels += static_cast<char>(qRed(line[x]));
    }
    pixels.resize(start + stride, '\0');
  }
  return File(image, 24, kPlain, {}, pixels);
}

// Rows of palette indices, bottom row first.
using Rows = std::vector<std::vector<uint8_t>>;

std::string Plain8(const QImage& image, const std::vector<QRgb>& palette, const Rows& rows) {
  const size_t stride = (static_cast<size_t>(image.width()) + 3) & ~size_t{3};
  std::string pixels;
  pixels.reserve(stride * rows.size());
  for (const auto& row : rows) {
    pixels.append(row.begin(), row.end());
    pixels.resize(pixels.size() + stride - row.size(), '\0');
  }
  return File(image, 8, kPlain, palette, pixels);
}

// Runs of one index are (count, index); stretches without a pair are absolute
// (0, count >= 3, the indices, a pad byte to an even length); rows end with (0, 0), the
// picture with (0, 1).
std::string Rle8(const QImage& image, const std::vector<QRgb>& palette, const Rows& rows) {
  // A row 5 5 5 7 8 9 9 becomes 03 05, 01 07, 01 08, 02 09, then 00 00, or 00 01 when it is the
  // last row.
  std::string pixels;
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const size_t width = row.size();
    size_t x = 0;
    while (x < width) {
      size_t run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        pixels += static_cast<char>(run);
        pixels += static_cast<char>(row[x]);
        x += run;
        continue;
      }
      // The stretch ends in front of the next pair, so that the following pass can store that pair
      // as a run.
      size_t end = x + 1;
      while (end < width && end - x < 255 && !(end + 1 < width && row[end] == row[end + 1])) ++end;
      const size_t count = end - x;
      // After a zero byte the values 0, 1 and 2 are escape codes, so one or two single pixels go
      // out as runs of one instead.
      if (count < 3) {
        for (; x < end; ++x) {
          pixels += '\x01';
          pixels += static_cast<char>(row[x]);
        }
        continue;
      }
      pixels += '\0';
      pixels += static_cast<char>(count);
      pixels.append(row.begin() + static_cast<std::ptrdiff_t>(x), row.begin() + static_cast<std::ptrdiff_t>(end));
      if (count % 2) pixels += '\0';
      x = end;
    }
    pixels += '\0';
    pixels += r + 1 < rows.size() ? '\0' : '\x01';
  }
  return File(image, 8, kRle8, palette, pixels);
}

}  // namespace

std::string EncodeBmp(const QImage& source) {
  if (source.isNull()) return {};
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  std::string best = Plain24(image);

  std::map<QRgb, uint8_t> index;
  // Both loops stop at the 257th colour, which is enough to rule a palette out.
  for (int y = 0; y < image.height() && index.size() <= 256; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width() && index.size() <= 256; ++x) index.emplace(line[x] | 0xFF000000u, 0);
  }
  if (index.size() > 256) return best;
  std::vector<QRgb> palette;
  // The map is sorted, so palette order depends on the colours alone and not on where they occur.
  // With at most 256 entries the index fits a byte.
  for (auto& [colour, i] : index) {
    i = static_cast<uint8_t>(palette.size());
    palette.push_back(colour);
  }
  Rows rows;
  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::vector<uint8_t>& row = rows.emplace_back(static_cast<size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x) row[static_cast<size_t>(x)] = index.at(line[x] | 0xFF000000u);
  }
  // A candidate must be strictly shorter to win, so a tie keeps the earlier form: 24-bit, then
  // plain 8-bit.
  for (std::string candidate : {Plain8(image, palette, rows), Rle8(image, palette, rows)}) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  }
  return best;
}

}  // namespace tavix::skingen
