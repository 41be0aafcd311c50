#pragma once
// Shared parts of the editor dialog tests: the scripted modal seam, a fake panel behind the
// picture library interface with its own e-map document, temporary control and file-root
// folders, JPEG files, screenshots, and clicks on controls.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/atlaseditor/dialogs/IPictureLibraryHost.h"
#include "controls/emap/XMLMapParser.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "tests/support/SkinShots.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/CDialogControls.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::atlaseditor::test {

namespace fs = std::filesystem;

// The panel as the picture dialogs see it: records what it was asked, refuses on demand.
class FakePictureHost : public IPictureLibraryHost {
 public:
  emap::XMLMapParser document;
  std::vector<PICITEM> listed;                  // what FillPictureList hands out
  std::vector<std::pair<int, PICITEM>> edits;   // EditPicture calls: operation, entry
  std::set<int> usedPictures;                   // removing these is refused (a map uses them)
  bool refuseAdd = false;
  bool refuseModify = false;
  bool hasDocument = true;
  int32_t mapId = 0;
  std::string uploadUrl;
  std::string fileRoot;
  int number = 0;
  int treeFills = 0;
  int refreshes = 0;

  emap::XMLMapParser* MapDocument() override { return hasDocument ? &document : nullptr; }
  std::vector<PICITEM> FillPictureList() override { return listed; }
  bool EditPicture(const PICITEM& entry, int operation) override {
    edits.emplace_back(operation, entry);
    if (operation == kPictureAdd) return !refuseAdd;
    if (operation == kPictureModify) return !refuseModify;
    return usedPictures.count(entry.id) == 0;
  }
  void FillPictureTree() override { ++treeFills; }
  void RefreshCurrentMap() override { ++refreshes; }
  int32_t CurrentMapId() const override { return mapId; }
  std::string UploadUrl() const override { return uploadUrl; }
  std::string FileRootPath() const override { return fileRoot; }
  int NextPictureNumber() override { return ++number; }

  // A picture in both the document and the list.
  void AddListed(int32_t id, const std::string& name, const std::string& title, const std::string& file,
                 uint8_t inModule = 1) {
    document.AddImageWithId(id, name.c_str(), title.c_str(), file.c_str());
    PICITEM item;
    item.id = id;
    item.name = name;
    item.title = title;
    item.fileName = file;
    item.inModuleMaps = inModule;
    listed.push_back(item);
  }
};

// A small JPEG with a recognisable picture: a blue ground, a grey floor plan, an orange mark.
inline QImage PlanPicture(int width = 320, int height = 240) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(70, 110, 170));
  QPainter painter(&image);
  painter.setPen(QPen(QColor(235, 235, 235), 6));
  painter.drawRect(width / 8, height / 8, width * 3 / 4, height * 3 / 4);
  painter.drawLine(width / 2, height / 8, width / 2, height * 7 / 8);
  painter.setBrush(QColor(240, 150, 40));
  painter.drawEllipse(QPoint(width * 3 / 4, height / 3), width / 16, width / 16);
  painter.end();
  return image;
}

inline std::string WriteJpeg(const fs::path& path, int width = 320, int height = 240) {
  fs::create_directories(path.parent_path());
  EXPECT_TRUE(PlanPicture(width, height).save(QString::fromStdString(path.string()), "JPG"));
  return path.string();
}

inline void Click(QWidget* widget) {
  auto* button = qobject_cast<QAbstractButton*>(widget);
  ASSERT_NE(button, nullptr);
  button->click();
}

inline void ClickId(ui::CDialogControls& dialog, int id) { Click(dialog.GetDlgItem(id)); }

inline void SaveShot(QWidget& widget, const std::string& name) {
  QApplication::processEvents();
  EXPECT_TRUE(tavix::test::SaveSkinArtefact(widget.grab().toImage(), name));
}

// The scripted seam, a fresh control folder (maps below it) and file root per test.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controlFolder = tavix::test::MakeTempDir("control");
    fileRoot = tavix::test::MakeTempDir("root");
    sources = tavix::test::MakeTempDir("sources");
    SetControlFolder(controlFolder.string());
    SetLangFile("");
    host.fileRoot = fileRoot.string() + "/";
  }
  void TearDown() override {
    SetControlFolder("");
    SetLangFile("");
  }

  fs::path OwnMaps() const { return controlFolder / "maps"; }

  std::vector<ui::ModalCall> Boxes() const { return modal.CallsOf(ui::ModalKind::MessageBox); }
  // The texts of the boxes shown, in order.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : Boxes()) texts.push_back(call.text);
    return texts;
  }

  ui::ScriptedModalService modal;
  ui::ScopedModalService seam{&modal};
  FakePictureHost host;
  fs::path controlFolder;
  fs::path fileRoot;
  fs::path sources;
};

}  // namespace tavix::atlaseditor::test
