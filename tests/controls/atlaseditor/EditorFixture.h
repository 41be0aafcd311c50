/*
 * Builds a live editor control for each test and lets the test act as its host. SetUp prepares
 * folders, pictures and the scripted modal service before the control is made; LoadSite then feeds
 * it through the same numbered calls and properties a host uses. What the control reports comes
 * back through the event sink into events_ and clicks_, which SavedTexts and the tests read. Mouse
 * helpers send events straight to the tree's viewport, so no real pointer is involved. TearDown
 * takes things apart in the opposite direction, the control first.
 */
#pragma once
// A test host for the editor: the control made by its class object in a 1100 x 760 host,
// its events logged, the modal seam scripted, its own folder and the pictures (JPEG floor
// plans) in a temporary folder, and the organisation and map files of data/.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/atlaseditor/CAtlasEditorCtrl.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "tests/BuildPaths.h"
#include "tests/support/Artefacts.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::atlaseditor::test {

namespace fs = std::filesystem;

inline std::string Data(const std::string& name) {
  return std::string(TAVIX_SOURCE_DIR) + "/tests/controls/atlaseditor/data/" + name;
}

// A floor plan: rooms and a caption.
inline QImage FloorPlan(int w, int h, const QString& caption, QColor tone) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(246, 244, 236));
  QPainter p(&image);
  p.setPen(QPen(QColor(70, 70, 80), 3));
  p.setBrush(tone);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Multiplying before dividing keeps rounding errors from adding up. For 1000 x 800 the
      // columns start at 50, 275, 500 and 725 and the rows at 80, 293 and 506; each room is 219 x
      // 207, the 6 pixels taken off leaving a gap between the walls.
      p.drawRect(w / 20 + c * (w * 9 / 10) / 4, h / 10 + r * (h * 8 / 10) / 3, (w * 9 / 10) / 4 - 6,
                 (h * 8 / 10) / 3 - 6);
    }
  }
  QFont font;
  // The text size follows the height, 50 pixels for 800 and 12 for 200. A height below 16 would
  // give 0, which Qt does not accept as a pixel size.
  font.setPixelSize(h / 16);
  p.setFont(font);
  p.setPen(QColor(40, 40, 60));
  p.drawText(QRect(0, 0, w, h / 10), Qt::AlignCenter, caption);
  return image;
}

inline std::string ReadBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, so make sure it exists before comparing
  // contents.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool WriteBytes(const fs::path& path, const std::string& bytes) {
  // Replaces an existing file but creates no folders; if the parent folder is missing the result
  // is false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tavix::test::MakeTempDir("editor");
    root_ = dir_ / "EMapImages" / "LocalDomain";
    fs::create_directories(root_);
    fs::create_directories(dir_ / "control");
    // Both the folder function and the control class get the folder, with its closing slash,
    // before the control is created.
    SetControlFolder((dir_ / "control").string() + "/");
    CAtlasEditorCtrl::SetOwnFolder((dir_ / "control").string() + "/");
    SetLangFile("");
    // The three pictures differ in size, so the width on the canvas tells which one is shown.
    ASSERT_TRUE(FloorPlan(1000, 800, "Site", QColor(214, 228, 240)).save(QString::fromStdString((root_ / "site.jpg").string()), "JPEG", 90));
    ASSERT_TRUE(FloorPlan(600, 400, "Floor 2", QColor(226, 236, 214)).save(QString::fromStdString((root_ / "floor2.jpg").string()), "JPEG", 90));
    ASSERT_TRUE(FloorPlan(400, 300, "Annex", QColor(240, 226, 214)).save(QString::fromStdString((root_ / "annex.jpg").string()), "JPEG", 90));
    // Installed before the control exists, so that no real dialog can block the run. The former
    // service is kept for TearDown.
    previous_ = ui::SetModalService(&modal_);
    host_ = std::make_unique<QWidget>();
    host_->resize(1100, 760);
    handle_.reset(ui::DispatchControlClass<CAtlasEditorCtrl>::Instance()->CreateControl(host_.get()));
    ASSERT_NE(handle_, nullptr);
    ctrl_ = static_cast<CAtlasEditorCtrl*>(handle_->Widget());
    ctrl_->setGeometry(0, 0, 1100, 760);
    handle_->SetEventSink([this](int id, const ui::ControlArgs& args) {
      events_.push_back({id, args});
      // A record lives only while its event runs: its fields are read here.
      const auto* record = args.empty() ? nullptr : std::get_if<ui::ControlRecord>(&args[0]);
      // The record is cast only if its size is that of CLICKINFO. events_ keeps the arguments too,
      // but the address in them must not be followed after the event.
      if (record && record->address && record->size == sizeof(tavix::CLICKINFO) && args.size() == 2) {
        const auto* info = static_cast<const tavix::CLICKINFO*>(record->address);
        // The length is bounded by the array, because an id that fills it completely need not end
        // in a zero.
        clicks_.push_back({id, std::string(info->id, strnlen(info->id, sizeof info->id)) + "/" +
                                   std::to_string(info->nodeType) + "/" + std::to_string(ui::ControlInt(args[1]))});
      }
    });
    // The host must be shown: child widgets count as visible, and get their layout, only below a
    // shown window.
    host_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The control goes before its host, which as the parent widget would otherwise delete it
    // first. The modal service is put back only after that, and it must be, since modal_ dies with
    // the fixture.
    handle_.reset();
    host_.reset();
    ui::SetModalService(previous_);
    SetControlFolder("");
    CAtlasEditorCtrl::SetOwnFolder("");
    SetMapsFolder(nullptr);
  }

  int64_t Call(int id, const ui::ControlArgs& args) {
    ui::ControlValue result;
    // The odd number marks a call the control did not take, distinct from the 0 and 1 that the
    // tests expect as answers.
    if (!handle_->Call(id, args, &result)) return -99999;
    return ui::ControlInt(result, 0);
  }

  // The program's start: picture root, organisation, map.
  void LoadSite() {
    // The root is set before the files that refer to pictures are loaded. Note the differing
    // success values: 0 here, 1 for the two loads.
    ASSERT_EQ(Call(kSetFileRootPath, {root_.string()}), 0);
    handle_->SetProperty(kImageRootPath, root_.string() + "/");
    ASSERT_EQ(Call(kLoadDeviceXML, {Data("Devices.xml")}), 1);
    ASSERT_EQ(Call(kLoadMapXML, {Data("EMap.XML")}), 1);
    QApplication::processEvents();
    // Events from loading are dropped so that tests count only their own. clicks_ is not cleared.
    events_.clear();
  }

  CEditMapDev& Panel() { return *ctrl_->Panel(); }

  // The texts the host got with onSaveMapXmlData.
  std::vector<std::string> SavedTexts() const {
    std::vector<std::string> texts;
    for (const auto& [id, args] : events_) {
      if (id == kOnSaveMapXmlData && !args.empty()) texts.push_back(ui::ControlText(args[0]));
    }
    return texts;
  }

  // The device-tree item whose node has the id text.
  QTreeWidgetItem* DeviceItem(const std::string& idText) {
    for (QTreeWidgetItemIterator it(Panel().DeviceTreeCtrl()); *it; ++it) {
      // The item data is a node's address stored as a number; items without a node are skipped.
      const auto* node = reinterpret_cast<const CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(*it));
      if (node && node->idText == idText) return *it;
    }
    return nullptr;
  }

  // A left click on a tree item, with keys.
  void ClickItem(CTreeCtrlEx* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // The item has to be in an expanded branch, since Qt gives an empty rectangle for one that is
    // not shown.
    const QPoint at = tree->visualItemRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, keys);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, keys);
    QApplication::sendEvent(tree->viewport(), &release);
  }

  // The screen point of a picture point on the canvas.
  QPoint ScreenOfMap(QPoint mapPoint) { return Panel().Canvas()->List()->mapToGlobal(mapPoint); }

  QImage Grab() {
    // Lets pending layout and painting finish, so the image shows the current state.
    QApplication::processEvents();
    return ctrl_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  void Save(const QImage& image, const std::string& name) {
    const fs::path dir = tavix::test::ArtefactFolder("atlaseditor", "TAVIX_EDITOR_ARTEFACTS");
    EXPECT_TRUE(image.save(QString::fromStdString((dir / name).string())));
  }

  fs::path dir_;
  fs::path root_;
  ui::ScriptedModalService modal_;
  ui::IModalService* previous_ = nullptr;
  // Declared after modal_ and before handle_: members are destroyed in reverse, which gives the
  // same order as TearDown.
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<ui::ControlHandle> handle_;
  // Not owned; valid only as long as handle_ holds the control.
  CAtlasEditorCtrl* ctrl_ = nullptr;
  std::vector<std::pair<int, ui::ControlArgs>> events_;
  std::vector<std::pair<int, std::string>> clicks_;  // click events: "id text/node type/size"
};

}  // namespace tavix::atlaseditor::test
