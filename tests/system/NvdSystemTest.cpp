// The whole program with a network decoder (tests/system/ProgramFixture.h): devsim's
// demonstration set plus nvd:16:4, and the super user's "decoderware.xml" listing that
// decoder with a clear password, as `make run` seeds it. After the login the start-up
// worker logs the decoder in, the device tree shows it with its four displays, and the
// display menu of output 1 outputs a task to it and stops and starts its tour, which the
// decoder shows on TV output 1; output 2's menu renames it in the decoder file. The decoder
// operation window, opened from the main menu, puts a camera dragged from its source tree
// onto a sub-window on the decoder's TV output.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "View/decoders/CNvdOperateDlg.h"
#include "View/decoders/INvdOperatePages.h"
#include "View/devices/CDeviceDlg.h"
#include "View/devices/CModifyAlarmChnlNameDlg.h"
#include "View/devices/DecoderDisplayMenus.h"
#include "View/devices/DeviceTreeMenus.h"
#include "View/devices/DeviceTreeTags.h"
#include "View/liveview/RightBarPanels.h"
#include "tests/system/ProgramFixture.h"
#include "ui/CEditableListCtrl.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/ControlIds.h"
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
    ASSERT_EQ(demo_->size(), 5u);
    decoder_ = demo_->server(4).decoder();
    ASSERT_NE(decoder_, nullptr);
    const devsim::DeviceProfile& profile = demo_->device(4).profile;
    password_ = profile.password;
    std::ofstream(Config().ProgramDir + "decoderware.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        << "<DecoderConfig title=\"Demo decoder\" ip=\"127.0.0.1\" desc=\"devsim network decoder\" "
           "manufacturer=\"Tavix\" password=\""
        << password_ << "\" port=\"" << demo_->server(4).port() << "\" type=\"NVD\" user=\"" << profile.user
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
  dlg_ = MakeMainDlg();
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

  // The decoder's own menu opens the operation window on it.
  RightClick(node, devtree::kCmdNvdOperate);
  auto* window = dynamic_cast<CNvdOperateDlg*>(dlg_->Panels().bottomBar->DecoderPage());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Await([&] {
    window->WaitIdle();
    return window->isVisible() && window->CurrentDecoder() == 1001;
  }, 10000));
}

// The item of the tree whose item data is the datum, at any depth.
QTreeWidgetItem* ItemWithData(QTreeWidgetItem* item, intptr_t datum) {
  if (CMyTreeCtrl::GetItemData(item) == datum) return item;
  for (int i = 0; i < item->childCount(); ++i) {
    if (QTreeWidgetItem* found = ItemWithData(item->child(i), datum)) return found;
  }
  return nullptr;
}

TEST_F(NvdSystemTest, ACameraDraggedInTheOperationWindowShowsOnTheDecodersOutput) {
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  ASSERT_TRUE(dlg_->OnInitDialog());
  ASSERT_TRUE(Await([&] { return Core().GetDecoder(1001).loggedIn == 1; }, 20000)) << "the decoder did not log in";
  dlg_->setGeometry(0, 0, 1280, 900);

  // Main menu, Device: the decoder operation window, showing the logged-in decoder.
  skin_.script.QueueMenuAnswer(kCmdNvdOperate);
  dlg_->ShowMainMenu(0, 0, dlg_.get());
  auto* window = dynamic_cast<CNvdOperateDlg*>(dlg_->Panels().bottomBar->DecoderPage());
  ASSERT_NE(window, nullptr) << "the bottom bar made no operation window";
  ASSERT_TRUE(Await([&] {
    window->WaitIdle();
    return window->isVisible() && window->CurrentDecoder() == 1001;
  }, 10000));

  // Channel 2 of the first recorder dragged onto output 0, sub-window 2; the drop goes
  // through the main window's relay, as every tree drop does.
  const int recorder = 1001;  // the first recorder of the demonstration set
  CMyTreeCtrl* tree = window->SourceTree();
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* channel = nullptr;
  for (int i = 0; i < tree->topLevelItemCount() && !channel; ++i) {
    channel = ItemWithData(tree->topLevelItem(i), MakeChannelKey(recorder, 0, 2));
  }
  ASSERT_NE(channel, nullptr) << "no channel 3 of " << recorder << " in the source tree";
  for (QTreeWidgetItem* p = channel->parent(); p; p = p->parent()) p->setExpanded(true);
  tree->scrollToItem(channel);
  // On a real screen the window is laid out once the window system has shown it.
  ASSERT_TRUE(Await([&] { return !tree->visualItemRect(channel).isEmpty(); }, 5000));
  ASSERT_TRUE(tree->BeginDrag(channel, tree->visualItemRect(channel).center()));
  QWidget* target = window->Output(0).Control()->Window(2);
  const QPoint global = target->mapToGlobal(target->rect().center());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(tree->viewport()->mapFromGlobal(global)), QPointF(global),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &release);

  // The decoder decodes the camera in pane 2 of TV output 1.
  const std::string source = "127.0.0.1:" + std::to_string(demo_->server(0).port());
  devsim::DecoderRole::Picture picture;
  EXPECT_TRUE(Await([&] {
    window->WaitIdle();
    picture = decoder_->Snapshot(0);
    for (const auto& pane : picture.panes) {
      if (pane.decodeChannel == 2 && pane.frames > 0 && pane.source.find(source) != std::string::npos) return true;
    }
    return false;
  }, 30000)) << "decode channel 2 shows no picture of " << source;
  const NvdDeviceInfo decoder = Core().GetDecoder(1001);
  EXPECT_EQ(decoder.decodeChannels[2].enable, 1);
  EXPECT_EQ(decoder.decodeChannels[2].port, demo_->server(0).port());
  EXPECT_EQ(decoder.decodeChannels[2].channel, 2);
  EXPECT_TRUE(decoder_->WritePng(0, ArtefactDir("nvd") + "/tv_output1_dragged.png"));
  EXPECT_TRUE(window->grab().save(QString::fromStdString(ArtefactDir("nvd") + "/operation_window.png")));

  // The pages the program gives the window: the tour page shows in the page area.
  window->ShowView(CNvdOperateDlg::kViewTour);
  INvdOperatePage* tour = window->Page(CNvdOperateDlg::kViewTour);
  ASSERT_NE(tour, nullptr) << "the program gave the window no tour page";
  EXPECT_TRUE(Await([&] { return tour->Widget()->isVisible(); }, 5000));
  window->WaitIdle();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->grab().save(QString::fromStdString(ArtefactDir("nvd") + "/operation_window_tour.png")));
  const struct {
    CNvdOperateDlg::View view;
    const char* png;
  } pages[] = {{CNvdOperateDlg::kViewDecodeTour, "/operation_window_decode_tour.png"},
               {CNvdOperateDlg::kViewTvAdjust, "/operation_window_tv_adjust.png"}};
  for (const auto& page : pages) {
    window->ShowView(page.view);
    INvdOperatePage* shown = window->Page(page.view);
    ASSERT_NE(shown, nullptr) << page.png;
    EXPECT_TRUE(Await([&] { return shown->Widget()->isVisible(); }, 5000)) << page.png;
    window->WaitIdle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromStdString(ArtefactDir("nvd") + page.png)));
  }
}

}  // namespace
}  // namespace tavix
