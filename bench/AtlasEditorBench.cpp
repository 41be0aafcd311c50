// The e-map editor control at scale, through its dispatch table as a host drives it:
//  1. an organisation of 1,000 devices of 64 channels handed in with AddDeviceDataXML,
//     until the device tree holds every item; beside the adapter's conversion alone (the
//     same text into a CMapDataAdapter of its own, no panel) and a bare QTreeWidget fill
//     of as many items;
//  2. a repaint of the canvas over a 4000 x 3000 map picture with 500 camera icons, at the
//     top left and scrolled to the middle, beside a bare drawImage of the same view area;
//  3. "Save" of a document of 5,000 placed items (ten maps of 500 cameras): the text
//     handed to the host with onSaveMapXmlData.
// Runs one after another, medians of the runs. Reports only; gates nothing.
// Usage: bench_atlaseditor [runs]
#include <QApplication>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "controls/atlaseditor/CAtlasEditorCtrl.h"
#include "controls/atlaseditor/model/CMapDataAdapter.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace tavix::atlaseditor;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Needs at least one value, as nothing guards an empty list; main keeps runs at 1 or more. An even
// count gives the upper middle value.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// `devices` recorders of `channels` cameras in ten departments; channel ids are
// device id * 1000 + channel.
std::string Organisation(int devices, int channels) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Organization grade=\"1\">\n";
  // Rounded up, so there are never more than ten departments: 1,000 devices give 100 in each,
  // while 15 would give 2 in each and eight departments.
  const int perDepartment = (devices + 9) / 10;
  for (int d = 0; d < devices; ++d) {
    // Opening a department closes the one before it; the last is closed after the loop, so the
    // text is well formed from one device up.
    if (d % perDepartment == 0) {
      if (d) xml += "</Department>\n";
      // Department ids start at 2: with 1,000 devices, devices 0 to 99 go into department 2 and
      // 900 to 999 into 11.
      xml += "<Department id=\"" + std::to_string(2 + d / perDepartment) + "\" name=\"Area " +
             std::to_string(d / perDepartment) + "\" type=\"dept\">\n";
    }
    const int id = 1000 + d;
    xml += "<Device channel=\"" + std::to_string(channels) + "\" desc=\"Recorder\" id=\"" + std::to_string(id) +
           "\" ip=\"127.0.0.1\" manufacturer=\"Tavix\" model=\"D-64\" rights=\"\" title=\"Recorder " +
           std::to_string(id) + "\" type=\"DVR\" alertout=\"0\" assiststream=\"0\" multipreview=\"0\" alert=\"0\">\n";
    for (int c = 0; c < channels; ++c) {
      // Recorder 1000 has the ids 1000000 and up, while num counts from 1. Ids stay unique as long
      // as a recorder has at most 1,000 channels.
      xml += "<Channel camera=\"1\" id=\"" + std::to_string(id * 1000 + c) + "\" num=\"" + std::to_string(c + 1) +
             "\" title=\"Camera " + std::to_string(id) + "-" + std::to_string(c + 1) + "\" />\n";
    }
    xml += "</Device>\n";
  }
  xml += "</Department>\n</Organization>\n";
  return xml;
}

// Maps 1..maps (map 1 the top, the others its children), `perMap` cameras each, taken in
// channel order from the organisation above; every map shows `picture`.
std::string Document(int maps, int perMap, int channels, int width, int height, const std::string& picture) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo>\n<Maps>\n";
  // Shared by all maps through the lambda's reference, so a camera is not placed twice. The
  // organisation must hold at least maps * perMap channels.
  int next = 0;
  auto cameras = [&](std::string& out) {
    for (int i = 0; i < perMap; ++i, ++next) {
      // Undoes the numbering of Organisation: with 50 channels, next = 120 gives recorder 1002 and
      // channel 20, so 1002020.
      const int code = (1000 + next / channels) * 1000 + next % channels;
      // Places the icons in rows of 25 with a margin of 40, multiplying before dividing to keep
      // the spacing even. On a 4000 x 3000 picture with 500 cameras, the last icon (i = 499) lands
      // at 3803:2681.
      out += "<Camera id=\"" + std::to_string(code) + "\" type=\"1\" direction=\"" + std::to_string(i % 8) +
             "\" pos=\"" + std::to_string(40 + (i % 25) * (width - 80) / 25) + ":" +
             std::to_string(40 + (i / 25) * (height - 80) / (perMap / 25 + 1)) + "\" />\n";
    }
  };
  // Left open until the loop has run, which is what nests the other maps inside map 1.
  xml += "<Map id=\"1\" linkPos=\"0:0\">\n";
  cameras(xml);
  for (int m = 2; m <= maps; ++m) {
    xml += "<Map id=\"" + std::to_string(m) + "\" linkPos=\"" + std::to_string(60 * m) + ":20\">\n";
    cameras(xml);
    xml += "</Map>\n";
  }
  xml += "</Map>\n</Maps>\n<Images imgRoot=\"\" id=\"" + std::to_string(maps + 1) + "\">\n";
  // An image is tied to its map by carrying the same id.
  for (int m = 1; m <= maps; ++m) {
    xml += "<Image id=\"" + std::to_string(m) + "\" name=\"Map " + std::to_string(m) + "\" title=\"Plan\" image=\"" +
           picture + "\" />\n";
  }
  xml += "</Images>\n</MapInfo>\n";
  return xml;
}

// One control in a host window, driven through its handle. The handle is declared after the host
// and so is released before it; ctrl is a plain pointer taken from the handle. The object must
// stay where it was constructed, because the event sink keeps its address.
struct Editor {
  std::unique_ptr<QWidget> host;
  std::unique_ptr<tavix::ui::ControlHandle> handle;
  CAtlasEditorCtrl* ctrl = nullptr;
  size_t savedBytes = 0;
  int saves = 0;

  Editor(int width, int height) {
    host = std::make_unique<QWidget>();
    host->resize(width, height);
    handle.reset(tavix::ui::DispatchControlClass<CAtlasEditorCtrl>::Instance()->CreateControl(host.get()));
    ctrl = static_cast<CAtlasEditorCtrl*>(handle->Widget());
    ctrl->setGeometry(0, 0, width, height);
    handle->SetEventSink([this](int id, const tavix::ui::ControlArgs& args) {
      if (id == kOnSaveMapXmlData && !args.empty()) {
        // Holds the size of the latest text, not a sum; saves counts the events.
        savedBytes = tavix::ui::ControlText(args[0]).size();
        ++saves;
      }
    });
    // Showing and first painting are done here, before a caller starts its clock.
    host->show();
    QApplication::processEvents();
  }
  int64_t Call(int id, const tavix::ui::ControlArgs& args) {
    tavix::ui::ControlValue result;
    // A marker for a call the handle did not accept, to tell it from an answer of the method.
    if (!handle->Call(id, args, &result)) return -99999;
    return tavix::ui::ControlInt(result, 0);
  }
  CEditMapDev& Panel() { return *ctrl->Panel(); }
};

// The iterator walks all levels of the tree, so children count as well as top-level items.
int CountItems(QTreeWidget* tree) {
  int n = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which reads the variable when it is constructed.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The process id keeps two benches running at once out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("bench-editor-" + std::to_string(::getpid()));
  const fs::path root = dir / "EMapImages" / "LocalDomain";
  fs::create_directories(root);
  fs::create_directories(dir / "control");
  SetControlFolder((dir / "control").string() + "/");
  CAtlasEditorCtrl::SetOwnFolder((dir / "control").string() + "/");
  SetLangFile("");
  tavix::ui::ScriptedModalService modal;
  // The former service is kept so that it can be put back before modal is destroyed.
  tavix::ui::IModalService* previous = tavix::ui::SetModalService(&modal);

  // 1. The device tree.
  {
    const std::string text = Organisation(1000, 64);
    std::vector<double> whole, adapter, bare;
    int items = 0;
    for (int r = 0; r < runs; ++r) {
      {
        // A new editor for each run, so the tree starts empty; making and destroying it are not
        // timed.
        Editor editor(1100, 760);
        const auto start = Clock::now();
        const int64_t result = editor.Call(kAddDeviceDataXML, {text});
        // Counted in the time, because filling the tree may go on in events queued by the call.
        QApplication::processEvents();
        whole.push_back(Ms(start));
        items = CountItems(editor.Panel().DeviceTreeCtrl());
        // An unexpected answer is just reported; the time already taken stays in the median.
        if (result != CMapDataAdapter::kDevicesHanded) std::fprintf(stderr, "AddDeviceDataXML answered %lld\n", static_cast<long long>(result));
      }
      {
        // The callback does nothing, so what is timed is the conversion without any panel reacting
        // to it.
        CMapDataAdapter alone([](int32_t, uint32_t, int32_t, int32_t) {});
        const auto start = Clock::now();
        alone.AddDeviceDataXML(text);
        adapter.push_back(Ms(start));
      }
      {
        QTreeWidget tree;
        tree.resize(300, 700);
        tree.show();
        const auto start = Clock::now();
        // 1,000 recorders with 64 cameras each make 65,000 items; the departments are left out
        // here.
        for (int d = 0; d < 1000; ++d) {
          auto* device = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Recorder %1").arg(1000 + d)));
          for (int c = 0; c < 64; ++c) {
            new QTreeWidgetItem(device, QStringList(QStringLiteral("Camera %1-%2").arg(1000 + d).arg(c + 1)));
          }
        }
        QApplication::processEvents();
        bare.push_back(Ms(start));
      }
    }
    std::printf("device tree: 1,000 devices x 64 channels (%zu bytes of organisation, %d tree items)\n", text.size(),
                items);
    std::printf("  AddDeviceDataXML until the tree is filled  %8.1f ms (median of %d; min %.1f, max %.1f)\n",
                Median(whole), runs, *std::min_element(whole.begin(), whole.end()),
                *std::max_element(whole.begin(), whole.end()));
    std::printf("  the adapter's conversion alone             %8.1f ms\n", Median(adapter));
    std::printf("  bare QTreeWidget fill of 65,000 items       %8.1f ms\n", Median(bare));
  }

  // 2. The canvas repaint.
  {
    QImage plan(4000, 3000, QImage::Format_RGB32);
    plan.fill(QColor(240, 240, 232));
    {
      // The inner block ends the painter before the picture is saved.
      QPainter p(&plan);
      for (int x = 0; x < 4000; x += 250) p.fillRect(x, 0, 4, 3000, QColor(60, 60, 70));
      for (int y = 0; y < 3000; y += 250) p.fillRect(0, y, 4000, 4, QColor(60, 60, 70));
    }
    plan.save(QString::fromStdString((root / "plan.jpg").string()), "JPEG", 85);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // editor loads it.
    std::ofstream(dir / "org500.xml") << Organisation(10, 50);
    std::ofstream(dir / "map500.xml") << Document(1, 500, 50, 4000, 3000, "plan.jpg");
    Editor editor(1600, 1000);
    // Folders come first, then devices, then the map: the map names its picture by file name alone
    // and its cameras by channel ids from the organisation.
    editor.Call(kSetFileRootPath, {root.string()});
    editor.handle->SetProperty(kImageRootPath, root.string() + "/");
    editor.Call(kLoadDeviceXML, {(dir / "org500.xml").string()});
    editor.Call(kLoadMapXML, {(dir / "map500.xml").string()});
    QApplication::processEvents();
    CMapView* canvas = editor.Panel().Canvas();
    // Counted by asking for items from 0 up until none is returned, so the report shows how many
    // icons were really loaded.
    int icons = 0;
    while (canvas->Item(icons)) ++icons;
    QImage target(canvas->size(), QImage::Format_RGB32);
    canvas->render(&target);  // first paint out of the figures
    std::vector<double> topLeft, middle, bareDraw;
    const int repeats = 20;
    // Twenty repaints per run: the default of 5 runs gives 100 samples of each kind.
    for (int r = 0; r < runs * repeats; ++r) {
      // Scrolling stays outside the clock. As the loop alternates between two places, neither
      // repaint follows one of the same view.
      canvas->ScrollTo(QPoint(0, 0));
      auto start = Clock::now();
      canvas->render(&target);
      topLeft.push_back(Ms(start));
      // Puts the middle of the map, 2000:1500, in the middle of the view: a canvas 1,000 wide
      // would start at x = 1500.
      canvas->ScrollTo(QPoint(2000 - canvas->width() / 2, 1500 - canvas->height() / 2));
      start = Clock::now();
      canvas->render(&target);
      middle.push_back(Ms(start));
      start = Clock::now();
      {
        // Made and ended inside the timed span, so that drawing is finished when the clock is
        // read.
        QPainter painter(&target);
        painter.drawImage(QPoint(0, 0), plan, QRect(QPoint(2000 - canvas->width() / 2, 1500 - canvas->height() / 2),
                                                     canvas->size()));
      }
      bareDraw.push_back(Ms(start));
    }
    std::printf("canvas repaint: 4000 x 3000 picture, %d icons, canvas %d x %d\n", icons, canvas->width(),
                canvas->height());
    std::printf("  repaint at the top left                     %8.2f ms (median of %d)\n", Median(topLeft),
                runs * repeats);
    std::printf("  repaint scrolled to the middle              %8.2f ms\n", Median(middle));
    std::printf("  bare drawImage of the same area             %8.2f ms\n", Median(bareDraw));
    // The last pass left the target with the bare drawing, so the top left is painted again for
    // the saved picture.
    canvas->ScrollTo(QPoint(0, 0));
    canvas->render(&target);
    // Lies outside dir, so it is still there after the clean-up at the end.
    const fs::path picture = fs::temp_directory_path() / "bench_atlaseditor_canvas.png";
    target.save(QString::fromStdString(picture.string()));
    std::printf("  (the top-left repaint: %s)\n", picture.string().c_str());
  }

  // 3. "Save".
  {
    // 100 recorders of 50 channels give exactly the 5,000 cameras that ten maps of 500 place.
    std::ofstream(dir / "org5000.xml") << Organisation(100, 50);
    QImage small(400, 300, QImage::Format_RGB32);
    small.fill(QColor(230, 230, 220));
    small.save(QString::fromStdString((root / "small.jpg").string()), "JPEG", 85);
    std::ofstream(dir / "map5000.xml") << Document(10, 500, 50, 400, 300, "small.jpg");
    Editor editor(1100, 760);
    editor.Call(kSetFileRootPath, {root.string()});
    editor.handle->SetProperty(kImageRootPath, root.string() + "/");
    editor.Call(kLoadDeviceXML, {(dir / "org5000.xml").string()});
    editor.Call(kLoadMapXML, {(dir / "map5000.xml").string()});
    QApplication::processEvents();
    std::vector<double> save;
    for (int r = 0; r < runs * 4; ++r) {
      const auto start = Clock::now();
      // Called on the panel, not through the handle; the text still reaches the event sink, which
      // records its size and counts the save.
      editor.Panel().SaveMapXml();
      save.push_back(Ms(start));
    }
    std::printf("save: a document of 10 maps x 500 cameras, %zu bytes of text handed over, %d saves\n",
                editor.savedBytes, editor.saves);
    std::printf("  SaveMapXml (text made and fired)            %8.2f ms (median of %d)\n", Median(save), runs * 4);
  }

  // Done while modal still exists, so the service pointer is not left on a destroyed object.
  tavix::ui::SetModalService(previous);
  std::error_code ec;
  // With the error code given, a folder that cannot be removed does not throw and the bench still
  // ends normally.
  fs::remove_all(dir, ec);
  return 0;
}
