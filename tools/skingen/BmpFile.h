#pragma once
// BMP files for the skin: the smallest of 8-bit run-length, 8-bit plain and 24-bit plain
// that holds the picture's pixels exactly, at 96 dpi. Bottom-up rows, as every reader takes.
#include <string>

#include <QImage>

namespace tavix::skingen {

// The file's bytes; empty when the image is null.
std::string EncodeBmp(const QImage& image);

}  // namespace tavix::skingen
