// The e-map viewer: painting a 4096 x 3072 map with 500 cameras at slider positions 10, 5
// and 0 beside a bare drawImage of the same picture into the same view; placing the nodes
// of a map of 2,000 items; one blink tick with the repaint of its mark box.
#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "controls/atlasviewer/CAtlasViewerCtrl.h"
#include "controls/atlasviewer/ViewerPanels.h"

namespace tavix::atlasviewer {
namespace {

namespace fs = std::filesystem;

struct Site {
  fs::path dir;
  std::unique_ptr<QWidget> host;
  CAtlasViewerCtrl* ctrl = nullptr;
};

// The widgets go before the QApplication does, their folders with them.
std::map<int, Site>& Sites() {
  static std::map<int, Site> sites;
  return sites;
}

void DropSites() {
  for (auto& [cameras, site] : Sites()) {
    site.host.reset();
    std::error_code ec;
    fs::remove_all(site.dir, ec);
  }
  Sites().clear();
}

// A map of the size with `cameras` cameras on a grid, loaded and fully enabled.
Site& MakeSite(int width, int height, int cameras) {
  Site& site = Sites()[cameras];
  if (site.ctrl) return site;
  site.dir = fs::temp_directory_path() / ("bench-viewer-" + std::to_string(::getpid()) + "-" + std::to_string(cameras));
  fs::create_directories(site.dir / "img" / "LocalDomain");
  QImage plan(width, height, QImage::Format_RGB32);
  plan.fill(QColor(240, 240, 232));
  QPainter p(&plan);
  for (int x = 0; x < width; x += 256) p.fillRect(x, 0, 4, height, QColor(60, 60, 70));
  p.end();
  plan.save(QString::fromStdString((site.dir / "img" / "LocalDomain" / "plan.jpg").string()), "JPEG", 85);
  std::string xml = "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\">";
  const int columns = 25;
  for (int i = 0; i < cameras; ++i) {
    xml += "<Camera id=\"" + std::to_string(10000000 + i) + "\" type=\"1\" direction=\"" + std::to_string(i % 8) +
           "\" pos=\"" + std::to_string(40 + (i % columns) * (width - 80) / columns) + ":" +
           std::to_string(40 + (i / columns) * (height - 80) / (cameras / columns + 1)) + "\"/>";
  }
  xml += "</Map></Maps><Images imgRoot=\"\" id=\"2\"><Image id=\"1\" name=\"Plan\" title=\"\" image=\"plan.jpg\"/>"
         "</Images></MapInfo>";
  std::ofstream(site.dir / "map.xml") << xml;
  site.host = std::make_unique<QWidget>();
  site.host->resize(1280, 960);
  site.ctrl = new CAtlasViewerCtrl(site.host.get());
  site.ctrl->setGeometry(0, 0, 1280, 960);
  site.host->show();
  site.ctrl->SetImgPath((site.dir / "img").string());
  site.ctrl->LoadXMLFile((site.dir / "map.xml").string());
  for (int i = 0; i < cameras; ++i) {
    const std::string code = std::to_string(10000000 + i);
    site.ctrl->EnableCameraNode(code, 1, 0);
    const EmapNodeInfo info{"Camera " + std::to_string(i), -1, i % 7 == 0 ? 2 : 1, {}};
    site.ctrl->SetNodeInfo(code, &info);
  }
  site.ctrl->RefreshCurrentMap();
  return site;
}

void BM_PaintMap(benchmark::State& state) {
  Site& site = MakeSite(4096, 3072, 500);
  site.ctrl->EnableIconZoom(1);
  site.ctrl->Slider()->SetPos(static_cast<int>(state.range(0)));
  site.ctrl->ZoomToSlider();
  QImage target(site.ctrl->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    site.ctrl->render(&target);
    benchmark::DoNotOptimize(target.bits());
  }
}
BENCHMARK(BM_PaintMap)->Arg(10)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond);

// What a paint costs at the least: the picture scaled into the view once per call.
void BM_BareDrawImage(benchmark::State& state) {
  Site& site = MakeSite(4096, 3072, 500);
  const QImage& picture = site.ctrl->Picture();
  QImage target(site.ctrl->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, 1280, 960), picture);
    painter.end();
    benchmark::DoNotOptimize(target.bits());
  }
}
BENCHMARK(BM_BareDrawImage)->Unit(benchmark::kMillisecond);

void BM_PlaceMapNodes(benchmark::State& state) {
  Site& site = MakeSite(4096, 3072, 2000);
  for (auto _ : state) {
    site.ctrl->EnableCameraNode("10000000", 1, 1);  // rebuilds the map's nodes
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PlaceMapNodes)->Unit(benchmark::kMillisecond);

// One timer tick with one node in alarm and the paint of its mark box.
void BM_BlinkTick(benchmark::State& state) {
  Site& site = MakeSite(4096, 3072, 500);
  site.ctrl->Slider()->SetPos(10);
  site.ctrl->ZoomToSlider();
  site.ctrl->FlashInMap(1, "10000001");
  QImage target(site.ctrl->size(), QImage::Format_RGB32);
  site.ctrl->render(&target);  // the scaled picture is made once
  const QRegion box(QRect(0, 0, 32, 32));
  for (auto _ : state) {
    site.ctrl->FlashTick();
    site.ctrl->render(&target, QPoint(), box);
    benchmark::DoNotOptimize(target.bits());
  }
  site.ctrl->StopFlashInMap("");
}
BENCHMARK(BM_BlinkTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavix::atlasviewer

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tavix::atlasviewer::DropSites();
  return 0;
}
