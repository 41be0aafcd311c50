// Background painting of a skinned 1920 x 1080 window: the nine-part painting from an
// 800 x 600 background (four corner copies, four stretched edges, the stretched centre)
// beside one plain copy of a full-size picture, and the key-colour window shape of a
// full-size background.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "ui/base/BitmapRegion.h"
#include "ui/base/NinePart.h"

namespace {

constexpr int kWindowW = 1920, kWindowH = 1080;
constexpr int kSkinW = 800, kSkinH = 600;

QImage Picture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgb(30 + (y % 7), 34 + (x % 5), 39);
  }
  // Rounded corners in the key colour.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4 - i; ++j) {
      image.setPixel(i, j, qRgb(255, 0, 255));
      image.setPixel(w - 1 - i, j, qRgb(255, 0, 255));
      image.setPixel(i, h - 1 - j, qRgb(255, 0, 255));
      image.setPixel(w - 1 - i, h - 1 - j, qRgb(255, 0, 255));
    }
  return image;
}

void BM_NinePart(benchmark::State& state) {
  const QImage skin = Picture(kSkinW, kSkinH);
  QImage window(kWindowW, kWindowH, QImage::Format_RGB32);
  const auto blits = tavix::NinePartBlits(kWindowW, kWindowH, kSkinW, kSkinH, kSkinW / 2, kSkinH / 2);
  for (auto _ : state) {
    QPainter painter(&window);
    tavix::PaintBlits(painter, skin, blits);
    painter.end();
    benchmark::DoNotOptimize(window.constBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWindowW} * kWindowH);
}
BENCHMARK(BM_NinePart)->Unit(benchmark::kMicrosecond);

void BM_PlainCopy(benchmark::State& state) {
  const QImage full = Picture(kWindowW, kWindowH);
  QImage window(kWindowW, kWindowH, QImage::Format_RGB32);
  const std::vector<tavix::SkinBlit> copy = {{0, 0, kWindowW, kWindowH, 0, 0, kWindowW, kWindowH, false}};
  for (auto _ : state) {
    QPainter painter(&window);
    tavix::PaintBlits(painter, full, copy);
    painter.end();
    benchmark::DoNotOptimize(window.constBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWindowW} * kWindowH);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);

void BM_KeyColourShape(benchmark::State& state) {
  const QImage full = Picture(kWindowW, kWindowH);
  for (auto _ : state) {
    auto region = tavix::CreateRegionFromBitmap(full, 255, 0, 255);
    benchmark::DoNotOptimize(region);
  }
}
BENCHMARK(BM_KeyColourShape)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
