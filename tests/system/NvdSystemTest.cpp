// The whole program with a network decoder (tests/system/ProgramFixture.h): devsim's
// demonstration set plus nvd:16:4, and the super user's "decoderware.xml" listing that
// decoder with a clear password, as `make run` seeds it. After the login the start-up
// worker logs the decoder in, the device tree shows it with its four displays, and the
// display menu of output 1 outputs a task to it and stops and starts its tour, which the
// decoder shows on TV output 1; output 2's menu renames it in the decoder file.
#include <QCoreApplication>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/CModifyAlarmChnlNameDlg.h"
#include "View/devices/DecoderDisplayMenus.h"
#include "View/devices/DeviceTreeTags.h"
#include "View/liveview/RightBarPanels.h"
#include "tests/system/ProgramFixture.h"
#include "ui/CEditableListCtrl.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;

test::ProgramOptions WithDecoder() {
  test::ProgramOptions options;
  options.decoders = "nvd:16:4";
  return options;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class NvdSystemTest : public test::ProgramFixture {
 protected:
  NvdSystemTest() : ProgramFixture(WithDecoder()) {}
  void SetUp() override {
    ASSERT_TRUE(started_);
    ASSERT_EQ(demo_->size(), 4u);
    decoder_ = demo_->server(3).decoder();
    ASSERT_NE(decoder_, nullptr);
    const devsim::DeviceProfile& profile = demo_->device(3).profile;
    password_ = profile.password;
    std::ofstream(Config().ProgramDir + "decoderware.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        << "<DecoderConfig title=\"Demo decoder\" ip=\"127.0.0.1\" desc=\"devsim network decoder\" "
           "manufacturer=\"Tavix\" password=\""
        << password_ << "\" port=\"" << demo_->server(3).port() << "\" type=\"NVD\" user=\"" << profile.user
        << "\" DisplayCount=\"4\"/>\n";
  }
  void TearDown() override {
    if (dlg_ && !dlg_->Ended()) {
      dlg_->ExitProgram();
      dlg_->OnDestroy();
    }
    dlg_.reset();
  }

  CDeviceDlg& Tree() { return dynamic_cast<CDeviceDlg&>(dlg_->Panels().rightBar->Devices()); }
  QTreeWidgetItem* TopItem(const std::string& text) {
    CMyTreeCtrl& tree = Tree().Tree();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
      if (tree.topLevelItem(i)->text(0).toStdString() == text) return tree.topLevelItem(i);
    }
    return nullptr;
  }
  // A right click on the item, the menu answered with `command`.
  void RightClick(QTreeWidgetItem* item, uint32_t command) {
    CMyTreeCtrl& tree = Tree().Tree();
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree.scrollToItem(item);
    skin_.script.QueueMenuAnswer(command);
    Tree().OnRClickTree(tree.visualItemRect(item).center());
  }
  devsim::DecoderRole::Pane FirstPane() {
    const devsim::DecoderRole::Picture picture = decoder_->Snapshot(0);
    return picture.panes.empty() ? devsim::DecoderRole::Pane{} : picture.panes.front();
  }

  devsim::DecoderRole* decoder_ = nullptr;
  std::string password_;
};

TEST_F(NvdSystemTest, TheSeededDecoderLogsInAndItsDisplayMenuDrivesItsTour) {
  QueueAdminLogin();
  dlg_ = std::make_unique<CMainDlg>(Core(), Config(), *shell_);
  ASSERT_TRUE(dlg_->OnInitDialog());
  ASSERT_TRUE(Await([&] { return Core().GetDecoder(1001).loggedIn == 1; }, 20000)) << "the decoder did not log in";
  const NvdDeviceInfo decoder = Core().GetDecoder(1001);
  EXPECT_STREQ(decoder.title, "Demo decoder");
  EXPECT_EQ(decoder.DisplayCount, 4);
  EXPECT_EQ(decoder.DecodeChannelCount(), 16);
  // The clear password was sealed in the file at its first read.
  const std::string file = ReadAll(Config().DecoderWareFile);
  EXPECT_EQ(file.find("password=\"" + password_ + "\""), std::string::npos) << file;
  EXPECT_NE(file.find("title=\"Demo decoder\""), std::string::npos) << file;

  // The tree's decoder group shows it logged in with its displays.
  QTreeWidgetItem* node = nullptr;
  ASSERT_TRUE(Await([&] {
    QTreeWidgetItem* group = TopItem(Tr("NVD"));
    node = group && group->childCount() == 1 ? group->child(0) : nullptr;
    return node && node->childCount() == 4 && CDeviceDlg::ImageOf(node) == CDeviceDlg::kImgOnline;
  }, 10000)) << "no logged-in decoder in the tree";
  EXPECT_EQ(node->text(0).toStdString(), "Demo decoder");
  EXPECT_EQ(node->child(0)->text(0).toStdString(), Tr("Display") + " 1");
  EXPECT_EQ(CMyTreeCtrl::GetItemData(node->child(0)), devtree::DecoderDisplayTag(1001, 0));
  dlg_->setGeometry(0, 0, 1280, 900);
  // The device groups folded, the decoder's displays shown.
  Tree().Tree().collapseAll();
  node->parent()->setExpanded(true);
  node->setExpanded(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Tree().grab().save(QString::fromStdString(ArtefactDir("nvd") + "/device_tree.png")));

  // A task whose window 0 shows the 16-channel recorder's channel 3 (the operator's
  // scheme store is read at the login).
  MonitorTask task;
  MonitorTaskChannel channel;
  channel.deviceId = 1002;
  channel.channelIndex = 2;
  channel.stayTime = 30;
  task.windows[0] = {channel};
  ASSERT_EQ(Core().MonitorSchemes().AddTask("Front", task), 0);

  // Output 1's menu: the task programs its decode channel and starts the tour.
  const std::string label = "127.0.0.1:" + std::to_string(demo_->server(1).port()) + " CH3 MAIN";
  RightClick(node->child(0), decodermenu::kCmdOutputTaskFirst);
  EXPECT_TRUE(Await([&] { return FirstPane().source == label && FirstPane().frames > 0; }, 20000))
      << FirstPane().source;
  EXPECT_TRUE(decoder_->WritePng(0, ArtefactDir("nvd") + "/tv_output1_tour.png"));

  RightClick(node->child(0), decodermenu::kCmdStopTour);
  EXPECT_TRUE(Await([&] { return FirstPane().source.empty(); }, 10000)) << FirstPane().source;
  EXPECT_TRUE(decoder_->WritePng(0, ArtefactDir("nvd") + "/tv_output1_stopped.png"));

  RightClick(node->child(0), decodermenu::kCmdStartTour);
  EXPECT_TRUE(Await([&] { return FirstPane().source == label && FirstPane().frames > 0; }, 20000))
      << FirstPane().source;

  // "Modify display's name" on output 2: the decoder file keeps the new name.
  skin_.script.QueueDialogDriver([](QDialog* shown) {
    auto* dialog = dynamic_cast<CModifyAlarmChnlNameDlg*>(shown);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return static_cast<int>(QDialog::Rejected);
    dialog->List().SetItemText(1, 1, "Entrance");
    dialog->Apply();
    return dialog->result();
  });
  RightClick(node->child(1), decodermenu::kCmdModifyDisplayName);
  EXPECT_TRUE(Await([&] { return node->child(1)->text(0).toStdString() == "Entrance"; }, 10000))
      << node->child(1)->text(0).toStdString();
  EXPECT_STREQ(Core().GetDecoder(1001).displayTitles[1], "Entrance");
  const std::string renamed = ReadAll(Config().DecoderWareFile);
  EXPECT_NE(renamed.find("<Channel num=\"2\" title=\"Entrance\"/>"), std::string::npos) << renamed;
  EXPECT_EQ(std::system(("xmllint --noout '" + Config().DecoderWareFile + "'").c_str()), 0) << renamed;
}

}  // namespace
}  // namespace tavix
