// The device tree's decoder group and decoder display menu over the core's own decoder
// manager and devsim decoders on loopback (nvd:16:4 and nvd:2:2 beside the demonstration
// set), listed in a "decoderware.xml" with clear passwords: both listed logged in with
// their displays, a task output and the tour commands seen by the decoder, and a display
// rename stored in the decoder file.
#include <QCoreApplication>
#include <QImage>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "View/devices/CModifyAlarmChnlNameDlg.h"
#include "View/devices/DecoderDisplayMenus.h"
#include "View/devices/DeviceTreeTags.h"
#include "core/decoders/CNvdManager.h"
#include "sim/devsim/CommandLine.h"
#include "tests/View/devices/DeviceTreeFixture.h"
#include "ui/CEditableListCtrl.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

constexpr const char* kDecoderPassword = "nvd-pw";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DecoderTreeDevsimTest : public DeviceTreeFixture {
 protected:
  void TearDown() override {
    if (panel_) panel_->Worker().WaitIdle();
    if (core_) {
      std::vector<NvdDeviceInfo> logged;
      core_->Decoders().GetLoggedDevices(logged);
      for (const NvdDeviceInfo& d : logged) core_->Decoders().LogoutQuiet(d.id);
    }
    for (auto& decoder : decoders_) decoder->Stop();
    DeviceTreeFixture::TearDown();
  }

  // The demonstration set, the two decoders and the decoder file listing them, loaded
  // and logged in by the core's manager.
  void StartAll() {
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    std::string error;
    std::vector<devsim::DemoDevice> devices = devsim::DevicesFromText("nvd:16:4,nvd:2:2", &error);
    ASSERT_EQ(devices.size(), 2u) << error;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const char* titles[] = {"Wall A", "Wall B"};
    for (size_t i = 0; i < devices.size(); ++i) {
      devices[i].profile.user = "admin";
      devices[i].profile.password = kDecoderPassword;
      decoders_.push_back(std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, devices[i].profile));
      ASSERT_TRUE(decoders_.back()->Start());
      ASSERT_NE(decoders_.back()->decoder(), nullptr);
      xml += std::string("<DecoderConfig title=\"") + titles[i] + "\" ip=\"127.0.0.1\" desc=\"\" manufacturer=\"\" password=\"" +
             kDecoderPassword + "\" port=\"" + std::to_string(decoders_.back()->port()) +
             "\" type=\"NVD\" user=\"admin\" DisplayCount=\"0\"/>\n";
    }
    file_ = config_->DecoderWareFile;
    std::ofstream(file_) << xml;
    core_->Decoders().SetMaxDecoders(50);
    ASSERT_EQ(core_->Decoders().Load(file_), 0);
    for (int id : {1001, 1002}) ASSERT_EQ(core_->LoginDecoder(id), 0) << id;
  }

  // The panel with the program's display menu: the decoder's calls on the panel's worker,
  // the rename through the panel's rename dialog.
  void MakeDecoderPanel() {
    ASSERT_NO_FATAL_FAILURE(MakePanel());
    CDeviceDlg* panel = panel_.get();
    CClientCore* core = core_.get();
    CDeviceDlg::Hooks hooks;
    hooks.showDisplayMenu = [core, panel](intptr_t packed) {
      int decoderId = 0, display = -1;
      if (devtree::GetDisplayFromItem(devtree::UnpackItemValues(packed), decoderId, display) != 0) return -1;
      decodermenu::DecoderMenuContext context = decodermenu::MakeContext(*core, core->Decoders());
      context.run = [panel](std::function<void()> job) {
        panel->Worker().Post(
            [job] {
              job();
              return 0;
            },
            panel, [](int) {});
      };
      return decodermenu::ShowDisplayMenu(context, decoderId, display, QPoint(), panel,
                                          [panel, decoderId] { panel->RenameDisplays(decoderId, 1); });
    };
    panel_->SetHooks(std::move(hooks));
    panel_->RebuildTree();
  }

  std::vector<std::string> Children(QTreeWidgetItem* node) {
    std::vector<std::string> out;
    for (int i = 0; node && i < node->childCount(); ++i) out.push_back(node->child(i)->text(0).toStdString());
    return out;
  }

  // The first pane of a TV output as the decoder shows it now.
  devsim::DecoderRole::Pane Pane(size_t decoder, int output, size_t pane = 0) {
    const devsim::DecoderRole::Picture picture = decoders_.at(decoder)->decoder()->Snapshot(output);
    return pane < picture.panes.size() ? picture.panes[pane] : devsim::DecoderRole::Pane{};
  }
  // Bounded wait (the decoder decodes on its own threads).
  bool AwaitPane(size_t decoder, int output, const std::function<bool(const devsim::DecoderRole::Pane&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done(Pane(decoder, output))) return true;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The panel with the device groups folded and the decoders' displays shown.
  void SaveDecoderPicture(const std::string& name) {
    CMyTreeCtrl& tree = panel_->Tree();
    tree.collapseAll();
    if (QTreeWidgetItem* group = Item({Tr("NVD")})) {
      group->setExpanded(true);
      for (int i = 0; i < group->childCount(); ++i) group->child(i)->setExpanded(true);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel_->grab().save(QString::fromStdString(DeviceArtefactDir() + "/" + name)));
  }

  std::vector<std::unique_ptr<devsim::DeviceServer>> decoders_;
  std::string file_;
};

TEST_F(DecoderTreeDevsimTest, BothDecodersAreListedLoggedInWithTheirDisplays) {
  ASSERT_NO_FATAL_FAILURE(StartAll());
  ASSERT_NO_FATAL_FAILURE(MakeDecoderPanel());
  // The clear passwords were read and the file rewritten sealed.
  EXPECT_EQ(ReadAll(file_).find(kDecoderPassword), std::string::npos) << ReadAll(file_);
  EXPECT_STREQ(core_->GetDecoder(1001).password, kDecoderPassword);

  QTreeWidgetItem* wallA = Item({Tr("NVD"), "Wall A"});
  QTreeWidgetItem* wallB = Item({Tr("NVD"), "Wall B"});
  ASSERT_TRUE(wallA && wallB);
  const std::string display = Tr("Display");
  EXPECT_EQ(Children(wallA), (std::vector<std::string>{display + " 1", display + " 2", display + " 3", display + " 4"}));
  EXPECT_EQ(Children(wallB), (std::vector<std::string>{display + " 1", display + " 2"}));
  for (QTreeWidgetItem* node : {wallA, wallB}) {
    EXPECT_EQ(CDeviceDlg::ImageOf(node), CDeviceDlg::kImgOnline) << node->text(0).toStdString();
  }
  EXPECT_EQ(CMyTreeCtrl::GetItemData(wallA->child(3)), devtree::DecoderDisplayTag(1001, 3));
  SaveDecoderPicture("decoder_group_logged_in.png");

  // A logout from the decoder's side of the tree takes the displays away.
  ASSERT_EQ(core_->LogoutDecoder(1002), 0);
  ASSERT_TRUE(AwaitMessage(platform::WM_DECODER_LOGIN_STATE, 1002, 0));
  EXPECT_TRUE(Children(Item({Tr("NVD"), "Wall B"})).empty());
  EXPECT_EQ(CDeviceDlg::ImageOf(Item({Tr("NVD"), "Wall B"})), CDeviceDlg::kImgOffline);
}

TEST_F(DecoderTreeDevsimTest, TaskOutputAndTheTourCommandsReachTheDecoder) {
  ASSERT_NO_FATAL_FAILURE(StartAll());
  // A task whose window 0 shows the recorder's channel 2, window 1 the camera's channel 1.
  MonitorTask task;
  MonitorTaskChannel recorder;
  recorder.deviceId = 1001;
  recorder.channelIndex = 1;
  recorder.stayTime = 30;
  MonitorTaskChannel camera = recorder;
  camera.deviceId = 1003;
  camera.channelIndex = 0;
  task.windows[0] = {recorder};
  task.windows[1] = {camera};
  ASSERT_EQ(core_->MonitorSchemes().AddTask("Lobby", task), 0);
  ASSERT_NO_FATAL_FAILURE(MakeDecoderPanel());

  QTreeWidgetItem* first = Item({Tr("NVD"), "Wall A", Tr("Display") + " 1"});
  ASSERT_NE(first, nullptr);
  const std::string recorderLabel = "127.0.0.1:" + std::to_string(Server(1001).port()) + " CH2 MAIN";
  const std::string cameraLabel = "127.0.0.1:" + std::to_string(Server(1003).port()) + " CH1 MAIN";

  RightClick(first, decodermenu::kCmdOutputTaskFirst);
  Drain();
  ASSERT_TRUE(AwaitPane(0, 0, [&](const auto& p) { return p.source == recorderLabel && p.frames > 0; }))
      << Pane(0, 0).source;
  const devsim::DecoderRole::Picture shown = decoders_[0]->decoder()->Snapshot(0);
  ASSERT_GE(shown.panes.size(), 2u);
  EXPECT_EQ(shown.panes[1].source, cameraLabel);
  EXPECT_TRUE(decoders_[0]->decoder()->WritePng(0, DeviceArtefactDir() + "/decoder_task_output.png"));

  RightClick(first, decodermenu::kCmdStopTour);
  Drain();
  EXPECT_TRUE(AwaitPane(0, 0, [](const auto& p) { return p.source.empty(); })) << Pane(0, 0).source;
  EXPECT_TRUE(decoders_[0]->decoder()->Snapshot(0).panes[1].source.empty());
  EXPECT_TRUE(decoders_[0]->decoder()->WritePng(0, DeviceArtefactDir() + "/decoder_tour_stopped.png"));

  RightClick(first, decodermenu::kCmdStartTour);
  Drain();
  EXPECT_TRUE(AwaitPane(0, 0, [&](const auto& p) { return p.source == recorderLabel && p.frames > 0; }))
      << Pane(0, 0).source;
  // The other decoder saw none of it.
  for (size_t pane = 0; pane < decoders_[1]->decoder()->Snapshot(0).panes.size(); ++pane) {
    EXPECT_TRUE(Pane(1, 0, pane).source.empty());
  }
}

TEST_F(DecoderTreeDevsimTest, ADisplaysTourCommandsKeepToItsOwnDecodeChannel) {
  ASSERT_NO_FATAL_FAILURE(StartAll());
  MonitorTask task;
  MonitorTaskChannel recorder;
  recorder.deviceId = 1001;
  recorder.channelIndex = 0;
  recorder.stayTime = 30;
  task.windows[0] = {recorder};
  ASSERT_EQ(core_->MonitorSchemes().AddTask("Gate", task), 0);
  ASSERT_NO_FATAL_FAILURE(MakeDecoderPanel());
  // Wall B has one decode channel a display: display 2 is decode channel 2 on TV output 2.
  QTreeWidgetItem* first = Item({Tr("NVD"), "Wall B", Tr("Display") + " 1"});
  QTreeWidgetItem* second = Item({Tr("NVD"), "Wall B", Tr("Display") + " 2"});
  ASSERT_TRUE(first && second);
  const std::string label = "127.0.0.1:" + std::to_string(Server(1001).port()) + " CH1 MAIN";

  RightClick(second, decodermenu::kCmdOutputTaskFirst);
  Drain();
  ASSERT_TRUE(AwaitPane(1, 1, [&](const auto& p) { return p.source == label && p.frames > 0; })) << Pane(1, 1).source;
  EXPECT_EQ(Pane(1, 1).decodeChannel, 1);

  // Display 1's stop leaves display 2's tour running.
  RightClick(first, decodermenu::kCmdStopTour);
  Drain();
  EXPECT_EQ(Pane(1, 1).source, label);
  RightClick(second, decodermenu::kCmdStopTour);
  Drain();
  EXPECT_TRUE(AwaitPane(1, 1, [](const auto& p) { return p.source.empty(); })) << Pane(1, 1).source;
}

TEST_F(DecoderTreeDevsimTest, ModifyDisplaysNameRenamesAndSavesTheDecoderFile) {
  ASSERT_NO_FATAL_FAILURE(StartAll());
  ASSERT_NO_FATAL_FAILURE(MakeDecoderPanel());
  QTreeWidgetItem* second = Item({Tr("NVD"), "Wall B", Tr("Display") + " 2"});
  ASSERT_NE(second, nullptr);

  int mode = -1;
  std::vector<std::string> rows;
  script_.QueueDialogDriver([&](QDialog* shown) {
    auto* dialog = dynamic_cast<CModifyAlarmChnlNameDlg*>(shown);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return static_cast<int>(QDialog::Rejected);
    mode = dialog->windowTitle() == QString::fromStdString(Tr("Modify Display's Name")) ? 1 : 0;
    for (int row = 0; row < dialog->List().GetItemCount(); ++row) rows.push_back(dialog->List().GetItemText(row, 0));
    dialog->List().SetItemText(1, 1, "Hall & Stairs");
    EXPECT_EQ(dialog->Apply(), 1);
    return dialog->result();
  });
  RightClick(second, decodermenu::kCmdModifyDisplayName);
  Drain();
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{Tr("Display") + "1", Tr("Display") + "2"}));

  EXPECT_STREQ(core_->GetDecoder(1002).displayTitles[1], "Hall & Stairs");
  // Renamed in place: the unnamed display as "Display" directly followed by its number.
  EXPECT_EQ(Children(Item({Tr("NVD"), "Wall B"})), (std::vector<std::string>{Tr("Display") + "1", "Hall & Stairs"}));
  const std::string saved = ReadAll(file_);
  EXPECT_NE(saved.find("title=\"Hall &amp; Stairs\""), std::string::npos) << saved;
  // The file's layout has one top-level element a decoder and no enclosing root, so a
  // file of two decoders is checked element by element, inside a root of the test's.
  const size_t declarationEnd = saved.find("?>");
  ASSERT_NE(declarationEnd, std::string::npos) << saved;
  const std::string wrapped = file_ + ".wrapped.xml";
  std::ofstream(wrapped) << saved.substr(0, declarationEnd + 2) << "\n<list>" << saved.substr(declarationEnd + 2)
                         << "</list>\n";
  EXPECT_EQ(std::system(("xmllint --noout '" + wrapped + "'").c_str()), 0) << saved;
  SaveDecoderPicture("decoder_display_renamed.png");

  // The file reads back with the new name, for the other decoder's record too.
  CNvdManager reread;
  reread.SetMaxDecoders(50);
  reread.SetProgramFolder(config_->ProgramDir);
  ASSERT_EQ(reread.Load(file_), 0);
  EXPECT_STREQ(reread.GetDevice(1002).displayTitles[1], "Hall & Stairs");
  EXPECT_STREQ(reread.GetDevice(1002).password, kDecoderPassword);
  EXPECT_STREQ(reread.GetDevice(1001).title, "Wall A");
}

}  // namespace
}  // namespace tavix::test
