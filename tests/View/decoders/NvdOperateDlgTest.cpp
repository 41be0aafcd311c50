// The decoder operation window over the program's core and devsim on loopback: the demo
// set (a 4-channel recorder 1001, a 16-channel recorder 1002, a camera 1003) and two
// network decoders, nvd:16:4 (four outputs split in four) and nvd:2:2 (single-channel
// mode). Drags, double clicks, copy and paste, the full-screen layout, the relayed messages
// and the pages, with the decoders' TV outputs read back from devsim.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "View/decoders/CNvdOperateDlg.h"
#include "View/decoders/NvdOperateTexts.h"
#include "core/CClientCore.h"
#include "core/INvdOperateCore.h"
#include "platform/AppMessages.h"
#include "platform/ObjectHandles.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/CommandLine.h"
#include "sim/devsim/DecoderRole.h"
#include "sim/devsim/DemoSet.h"
#include "tests/support/Artefacts.h"
#include "tests/support/Await.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/SkinShots.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/DeviceTreeItemValues.h"
#include "ui/kit/MenuModel.h"

namespace tavix::test {
namespace {

using Dlg = CNvdOperateDlg;

class RecordingHost : public INvdOperateHost {
 public:
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + "|" + text); }
  void QueueDecoderLogin(const NvdDeviceInfo& decoder) override { logins.push_back(decoder.id); }
  std::vector<std::string> notices;
  std::vector<int> logins;
};

// A page that records what the window tells it.
class PageDouble : public INvdOperatePage {
 public:
  explicit PageDouble(QWidget* parent) : widget_(new QWidget(parent)) {}
  QWidget* Widget() override { return widget_; }
  void ShowDecoder(int id) override { shown.push_back(id); }
  void OnSourceChannel(int key) override { sources.push_back(key); }
  std::vector<int> shown;
  std::vector<int> sources;

 private:
  QWidget* widget_;
};

class NvdOperateDlgTest : public ::testing::Test {
 protected:
  static constexpr int kDvr = 1001, kNvr = 1002;

  void SetUp() override {
    std::string error;
    auto devices = devsim::DemoSet::DemonstrationDevices();
    for (auto& d : devsim::DevicesFromText("nvd:16:4,nvd:2:2", &error)) devices.push_back(std::move(d));
    ASSERT_EQ(devices.size(), 6u) << error;
    set_ = std::make_unique<devsim::DemoSet>(devsim::DemoSet::Settings{}, std::move(devices));
    ASSERT_TRUE(set_->Start());
    platform::SetMainWindowTarget(&main_);
    core_ = std::make_unique<CClientCore>(skin.Config());
    core_->Decoders().SetMaxDecoders(50);
    const std::vector<std::vector<std::string>> names = {{"Gate", "Lobby", "Yard", "Parking"}, {}, {""}};
    for (size_t i = 0; i < 3; ++i) AddDevice(i, names[i]);
    nvd16_ = AddDecoder(4, "Wall 16x4");
    nvd2_ = AddDecoder(5, "Wall 2x2");
    view_ = core_->MakeNvdOperateView();
  }
  void TearDown() override {
    dialog_.reset();
    if (core_) {
      for (int id : {nvd16_, nvd2_}) core_->Decoders().LogoutQuiet(id);
    }
    core_.reset();
    if (set_) set_->Stop();
    platform::SetMainWindowTarget(nullptr);
  }

  void AddDevice(size_t index, const std::vector<std::string>& names) {
    const devsim::DemoDevice& demo = set_->device(index);
    DeviceInfo d;
    d.id = 1001 + static_cast<int>(index);
    SetText(d.title, demo.title);
    SetText(d.ip, "127.0.0.1");
    SetText(d.type, devsim::DemoSet::TypeText(demo.profile.deviceType));
    SetText(d.user, demo.profile.user);
    SetText(d.password, demo.profile.password);
    d.port = set_->server(index).port();
    d.channelCount = demo.profile.channels;
    for (int c = 0; c < d.channelCount; ++c) {
      const std::string name = static_cast<size_t>(c) < names.size() ? names[static_cast<size_t>(c)]
                                                                      : "CH" + std::to_string(c + 1);
      SetText(d.channels[c].name, name);
      d.channels[c].key = MakeChannelKey(d.id, 0, c);
    }
    ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  }
  int AddDecoder(size_t index, const std::string& title) {
    NvdDeviceInfo d;
    d.id = core_->Decoders().LastDecoderId() + 1;
    SetText(d.title, title);
    SetText(d.ip, "127.0.0.1");
    SetText(d.user, set_->device(index).profile.user);
    SetText(d.password, set_->device(index).profile.password);
    d.port = set_->server(index).port();
    EXPECT_EQ(core_->Decoders().AddDevice(d), 0);
    EXPECT_EQ(core_->LoginDecoder(d.id), 0);
    return d.id;
  }
  devsim::DecoderRole& Role(int decoderId) { return *set_->server(decoderId == nvd16_ ? 4 : 5).decoder(); }

  Dlg& MakeDialog(NvdOperatePageMakers pages = {}) {
    // The trees' pictures, as the program folder holds them.
    for (const char* icon : {"icon_151.png", "icon_171.png", "icon_141.png", "icon_209.png"}) {
      std::error_code ec;
      fs::copy_file(kBuiltResources / icon, fs::path(skin.Config().ProgramDir) / icon, fs::copy_options::skip_existing, ec);
    }
    dialog_ = std::make_unique<Dlg>(*view_, skin.Config(), host_, std::move(pages));
    dialog_->resize(dialog_->size());
    dialog_->show();
    dialog_->WaitIdle();
    return *dialog_;
  }
  void Show(Dlg& dialog, int decoderId) {
    dialog.SelectDecoder(decoderId);
    dialog.WaitIdle();
    ASSERT_EQ(dialog.CurrentDecoder(), decoderId);
  }
  // The source tree's item of the datum (a device id or a channel key).
  static QTreeWidgetItem* SourceItem(Dlg& dialog, int datum) {
    QTreeWidgetItem* root = dialog.SourceTree()->topLevelItem(0);
    for (int d = 0; root && d < root->childCount(); ++d) {
      QTreeWidgetItem* device = root->child(d);
      if (static_cast<int>(CMyTreeCtrl::GetItemData(device)) == datum) return device;
      for (int c = 0; c < device->childCount(); ++c) {
        if (static_cast<int>(CMyTreeCtrl::GetItemData(device->child(c))) == datum) return device->child(c);
      }
    }
    return nullptr;
  }
  intptr_t SubWindow(Dlg& dialog, int output, int sub) { return dialog.Output(output).GetWindowHandle(sub); }
  // The window's tasks after a drop or click: the worker's calls and their results.
  void Settle(Dlg& dialog) {
    dialog.WaitIdle();
    QCoreApplication::sendPostedEvents();
    dialog.WaitIdle();
  }
  // The decoder's output until the pane of the decode channel decoded a picture.
  devsim::DecoderRole::Picture AwaitPicture(int decoderId, int output, int channel) {
    devsim::DecoderRole::Picture picture;
    EXPECT_TRUE(Await(
        [&] {
          picture = Role(decoderId).Snapshot(output);
          for (const auto& pane : picture.panes) {
            if (pane.decodeChannel == channel && pane.frames > 0) return true;
          }
          return false;
        },
        30000))
        << "decode channel " << channel << " shows no picture";
    return picture;
  }
  void SavePng(int decoderId, int output, const std::string& name) {
    const std::string path = (ArtefactFolder("nvdoperate") / name).string();
    EXPECT_TRUE(Role(decoderId).WritePng(output, path)) << path;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    skin.script.ClearCalls();
    return texts;
  }
  static std::string Text3(const std::string& a, const std::string& b, const std::string& c) {
    return "[" + a + "]\n[" + b + "]\n[" + c + "]";
  }

  GeneratedSkin skin;
  std::unique_ptr<devsim::DemoSet> set_;
  std::unique_ptr<CClientCore> core_;
  std::unique_ptr<INvdOperateCore> view_;
  RecordingHost host_;
  std::unique_ptr<Dlg> dialog_;
  int nvd16_ = 0, nvd2_ = 0;
  // The main window's relays, as the program's main dialog does them.
  platform::AppMessageReceiver main_{[this](uint32_t m, intptr_t w, intptr_t l) {
    if (!dialog_) return;
    if (m == platform::WM_TREE_DROP_ON_WINDOW) {
      dropResults.push_back(dialog_->DropSource(w, l));
      return;
    }
    for (uint32_t relayed : platform::kDecoderPageMessages) {
      if (relayed == m) platform::PostAppMessage(dialog_.get(), m, w, l);
    }
  }};
  std::vector<int> dropResults;
};

TEST_F(NvdOperateDlgTest, ADraggedChannelDecodesInItsSubWindow) {
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd16_);
  EXPECT_EQ(dialog.SingleChannelMode(), 0);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(dialog.Output(k).Control()->isEnabled()) << k;

  // Drag channel 2 of 1001 out of the source tree and let it go over output 0, sub-window 2.
  CMyTreeCtrl* tree = dialog.SourceTree();
  QTreeWidgetItem* channel = SourceItem(dialog, MakeChannelKey(kDvr, 0, 2));
  ASSERT_NE(channel, nullptr);
  tree->scrollToItem(channel);
  ASSERT_TRUE(tree->BeginDrag(channel, tree->visualItemRect(channel).center()));
  QWidget* target = dialog.Output(0).Control()->Window(2);
  const QPoint global = target->mapToGlobal(target->rect().center());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(tree->viewport()->mapFromGlobal(global)), QPointF(global),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &release);
  Settle(dialog);
  ASSERT_EQ(dropResults, std::vector<int>{0});

  // The 248-byte entry: the camera's address, port and channel, enabled, its login.
  const NvdDeviceInfo decoder = core_->GetDecoder(nvd16_);
  const NvdDecodeChannelEntry& entry = decoder.decodeChannels[2];
  EXPECT_STREQ(entry.address, "127.0.0.1");
  EXPECT_EQ(entry.port, set_->server(0).port());
  EXPECT_EQ(entry.channel, 2);
  EXPECT_EQ(entry.enable, 1);
  EXPECT_STREQ(entry.user, "admin");
  EXPECT_STREQ(entry.password, "demo");
  EXPECT_EQ(entry.streamType, 0);
  EXPECT_EQ(decoder.decodeChannelInUse[2], 1);
  EXPECT_EQ(dialog.WindowText(0, 2), Text3("Demo DVR 4", "Yard", Translated("Major")));

  // The decoder decodes the camera in pane 2 of output 0.
  const devsim::DecoderRole::Picture picture = AwaitPicture(nvd16_, 0, 2);
  ASSERT_EQ(picture.panes.size(), 4u);
  EXPECT_NE(picture.panes[2].source.find("127.0.0.1:" + std::to_string(set_->server(0).port())), std::string::npos)
      << picture.panes[2].source;
  SavePng(nvd16_, 0, "nvd16-output0-pane2.png");
  EXPECT_TRUE(SaveSkinArtefact(GrabShaped(dialog), "CNvdOperateDlg.png"));

  // Shown again later, the text comes from the decoder's own entry.
  Show(dialog, nvd2_);
  Show(dialog, nvd16_);
  EXPECT_EQ(dialog.WindowText(0, 2), Text3("Demo DVR 4", "Yard", Translated("Major")));
}

TEST_F(NvdOperateDlgTest, ADoubleClickShowsOneChannelFullAndBack) {
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd16_);
  // Nothing selected on output 1: a double click sends nothing.
  dialog.ToggleFullScreen(1);
  Settle(dialog);
  EXPECT_EQ(dialog.FullScreenFlag(1), 0);

  EXPECT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 1), SubWindow(dialog, 0, 2)), 0);
  Settle(dialog);
  AwaitPicture(nvd16_, 0, 2);
  dialog.Output(0).SelectWindow(2);
  dialog.Output(0).Control()->DblClick.Emit();
  Settle(dialog);
  EXPECT_EQ(dialog.FullScreenFlag(0), 1);
  devsim::DecoderRole::Picture full = Role(nvd16_).Snapshot(0);
  ASSERT_EQ(full.panes.size(), 1u);
  EXPECT_EQ(full.panes[0].decodeChannel, 2);
  EXPECT_GE(full.panes[0].width, 600);
  SavePng(nvd16_, 0, "nvd16-output0-full.png");

  dialog.Output(0).Control()->DblClick.Emit();
  Settle(dialog);
  EXPECT_EQ(dialog.FullScreenFlag(0), 0);
  EXPECT_EQ(Role(nvd16_).Snapshot(0).panes.size(), 4u);
}

TEST_F(NvdOperateDlgTest, CopyAndPasteAVideoSource) {
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd16_);
  ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 3), SubWindow(dialog, 1, 0)), 0);
  Settle(dialog);
  // No head copied (the live view's windows only): pasting would take nothing, the menu
  // offers copying only.
  CopiedVideoInfo windowsOnly;
  windowsOnly.entries[0] = {kDvr, 1};
  ASSERT_EQ(core_->SetCopiedVideoInfo(windowsOnly), 0);
  ASSERT_EQ(view_->CopiedVideoHasDevice(0), 1);
  std::vector<std::vector<uint32_t>> offered;
  auto take = [&offered](uint32_t answer) {
    return [&offered, answer](const ui::MenuModel& menu) {
      std::vector<uint32_t> ids;
      for (int i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetItem(i)->id);
      offered.push_back(ids);
      return answer;
    };
  };
  skin.script.QueueMenuAnswer(take(Dlg::kCopyVideoInfo));
  dialog.Output(1).SelectWindow(0);
  dialog.Output(1).Control()->RightClick.Emit(0, 10, 10);
  EXPECT_EQ(view_->GetCopiedVideoHead().deviceId, kDvr);
  EXPECT_EQ(view_->GetCopiedVideoHead().channel, 3);

  // Pasted on output 3, sub-window 1: decode channel 13.
  skin.script.QueueMenuAnswer(take(Dlg::kPasteVideoInfo));
  dialog.Output(3).SelectWindow(1);
  dialog.Output(3).Control()->RightClick.Emit(1, 10, 10);
  Settle(dialog);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], std::vector<uint32_t>{Dlg::kCopyVideoInfo});
  EXPECT_EQ(offered[1], std::vector<uint32_t>{Dlg::kPasteVideoInfo});  // an empty channel has nothing to copy
  const NvdDecodeChannelEntry& pasted = core_->GetDecoder(nvd16_).decodeChannels[13];
  EXPECT_EQ(pasted.enable, 1);
  EXPECT_EQ(pasted.port, set_->server(0).port());
  EXPECT_EQ(pasted.channel, 3);
  EXPECT_EQ(dialog.WindowText(3, 1), Text3("Demo DVR 4", "Parking", Translated("Major")));
  AwaitPicture(nvd16_, 3, 13);
  SavePng(nvd16_, 3, "nvd16-output3-pasted.png");
}

TEST_F(NvdOperateDlgTest, ADecoderWithAsManyChannelsAsOutputsShowsOnePicturePerOutput) {
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd2_);
  EXPECT_EQ(dialog.SingleChannelMode(), 1);
  EXPECT_EQ(dialog.FullScreenFlag(0), 1);
  EXPECT_EQ(dialog.FullScreenFlag(1), 1);
  EXPECT_TRUE(dialog.Output(1).Control()->isEnabled());
  EXPECT_FALSE(dialog.Output(2).Control()->isEnabled());
  EXPECT_FALSE(dialog.Output(3).Control()->isEnabled());
  // Every sub-window of output 1 stands for decode channel 1.
  ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 0), SubWindow(dialog, 1, 3)), 0);
  Settle(dialog);
  const NvdDeviceInfo decoder = core_->GetDecoder(nvd2_);
  EXPECT_EQ(decoder.decodeChannels[1].enable, 1);
  for (int c : {0, 2, 3}) EXPECT_EQ(decoder.decodeChannels[c].enable, 0) << c;
  EXPECT_EQ(dialog.WindowText(1, 0), Text3("Demo DVR 4", "Gate", Translated("Major")));
  // A double click leaves the single picture as it is: nothing to send.
  dialog.ToggleFullScreen(1);
  EXPECT_EQ(dialog.FullScreenFlag(1), 1);
  const devsim::DecoderRole::Picture picture = AwaitPicture(nvd2_, 1, 1);
  EXPECT_EQ(picture.panes.size(), 1u);
  SavePng(nvd2_, 1, "nvd2-output1.png");
  EXPECT_TRUE(SaveSkinArtefact(GrabShaped(dialog), "CNvdOperateDlg-single.png"));
}

TEST_F(NvdOperateDlgTest, DropsAndClicksThatAssignNothing) {
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd16_);
  const intptr_t sub = SubWindow(dialog, 0, 0);
  struct Case {
    const char* what;
    intptr_t item;
    intptr_t handle;
    int result;
  };
  const intptr_t packed = devtree::PackItemValues({static_cast<uint32_t>(MakeChannelKey(kDvr, 0, 1)), kDvr, 3});
  const Case cases[] = {
      {"a window of no output", MakeChannelKey(kDvr, 0, 1), platform::ObjectHandle(&dialog), -1},
      {"no window", MakeChannelKey(kDvr, 0, 1), 0, -1},
      {"a device item", kDvr, sub, 0},
      {"the root", 0, sub, 0},
      {"an item of the device tree", packed, sub, 0},
      {"a channel not in the tree", MakeChannelKey(kDvr, 0, 9), sub, 0},
      {"a device of a type not shown (NVR)", MakeChannelKey(kNvr, 0, 1), sub, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialog.DropSource(c.item, c.handle), c.result) << c.what;
    Settle(dialog);
    EXPECT_EQ(core_->GetDecoder(nvd16_).decodeChannels[0].enable, 0) << c.what;
  }
  // A source double click with no sub-window selected, then while another view shows.
  QTreeWidgetItem* gate = SourceItem(dialog, MakeChannelKey(kDvr, 0, 0));
  ASSERT_NE(gate, nullptr);
  dialog.OnSourceDoubleClick(gate);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated(kSelectAWindow)});
  EXPECT_TRUE(Boxes().empty());
  // The decoder logged out: "NVD isn't logined", nothing written.
  ASSERT_EQ(core_->Decoders().LogoutQuiet(nvd16_), 0);
  dialog.Output(0).SelectWindow(0);
  dialog.OnSourceDoubleClick(gate);
  Settle(dialog);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated(kNvdNotLoggedIn)});
  EXPECT_EQ(core_->GetDecoder(nvd16_).decodeChannels[0].enable, 0);
}

TEST_F(NvdOperateDlgTest, ARefusedSourceLeavesTheOldOneAndAnAutoRegisteredDeviceIsReachedThroughThisComputer) {
  // 1004: a camera elsewhere, which the decoder refuses; 1005: the DVR registered by itself
  // (its own address is not where the decoder reaches it).
  DeviceInfo remote = core_->GetDevice(kDvr);
  remote.id = 1004;
  SetText(remote.title, "Remote");
  SetText(remote.ip, "10.0.0.9");
  for (int c = 0; c < remote.channelCount; ++c) remote.channels[c].key = MakeChannelKey(remote.id, 0, c);
  ASSERT_EQ(core_->Devices().AddDevice(remote), 0);
  DeviceInfo registered = core_->GetDevice(kDvr);
  registered.id = 1005;
  SetText(registered.title, "Registered");
  SetText(registered.ip, "192.0.2.1");
  registered.loginType = 2;
  for (int c = 0; c < registered.channelCount; ++c) registered.channels[c].key = MakeChannelKey(registered.id, 0, c);
  ASSERT_EQ(core_->Devices().AddDevice(registered), 0);
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd16_);

  ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 1), SubWindow(dialog, 0, 0)), 0);
  Settle(dialog);
  const std::string lobby = Text3("Demo DVR 4", "Lobby", Translated("Major"));
  ASSERT_EQ(dialog.WindowText(0, 0), lobby);
  ASSERT_EQ(dialog.DropSource(MakeChannelKey(1004, 0, 0), SubWindow(dialog, 0, 0)), 0);
  Settle(dialog);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated(kOperationFail)});
  const NvdDeviceInfo kept = core_->GetDecoder(nvd16_);
  EXPECT_STREQ(kept.decodeChannels[0].address, "127.0.0.1");
  EXPECT_EQ(kept.decodeChannels[0].channel, 1);
  EXPECT_EQ(kept.decodeChannelInUse[0], 1);
  EXPECT_EQ(dialog.WindowText(0, 0), lobby);
  AwaitPicture(nvd16_, 0, 0);

  ASSERT_EQ(dialog.DropSource(MakeChannelKey(1005, 0, 3), SubWindow(dialog, 0, 1)), 0);
  Settle(dialog);
  EXPECT_TRUE(Boxes().empty());
  const NvdDecodeChannelEntry& entry = core_->GetDecoder(nvd16_).decodeChannels[1];
  EXPECT_STREQ(entry.address, core_->GetDecoder(nvd16_).localIp);
  EXPECT_EQ(entry.port, set_->server(0).port());
  EXPECT_EQ(dialog.WindowText(0, 1), Text3("Registered", "Parking", Translated("Major")));
  AwaitPicture(nvd16_, 0, 1);
}

TEST_F(NvdOperateDlgTest, ChannelTexts) {
  Dlg& dialog = MakeDialog();
  auto entry = [](const char* address, uint16_t port, int32_t channel, int32_t stream) {
    NvdDecodeChannelEntry e;
    std::snprintf(e.address, sizeof e.address, "%s", address);
    e.port = port;
    e.channel = channel;
    e.streamType = stream;
    e.enable = 1;
    return e;
  };
  const uint16_t camera = set_->server(2).port();
  struct Case {
    NvdDecodeChannelEntry entry;
    const char* key;
    std::string text;
  };
  const Case cases[] = {
      {entry("10.0.0.9", 37777, 2, 0), "channel", Text3("10.0.0.9", Translated("Channel") + "3", Translated("Major"))},
      {entry("127.0.0.1", set_->server(0).port(), 1, 1), "channel", Text3("Demo DVR 4", "Lobby", Translated("Accessory"))},
      {entry("127.0.0.1", camera, 0, 0), "channel", Text3("Demo Camera", Translated("channel") + "1", Translated("Major"))},
      {entry("127.0.0.1", camera, 0, 0), "Channel", Text3("Demo Camera", Translated("Channel") + "1", Translated("Major"))},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog.ChannelText(c.entry, c.key), c.text);
}

TEST_F(NvdOperateDlgTest, TheDecodeAbilityNoticeFollowsTheDecoder) {
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd2_);
  Role(nvd2_).SetCapacity(1);
  ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 0), SubWindow(dialog, 0, 0)), 0);
  Settle(dialog);
  AwaitPicture(nvd2_, 0, 0);
  // A second source waits: the decoder reports its ability used up.
  ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 1), SubWindow(dialog, 1, 0)), 0);
  const std::string pool = Translated("Prompt:") + "|[Wall 2x2]" + Translated("decode ability is pool");
  const std::string restored = Translated("Prompt:") + "|[Wall 2x2]" + Translated("decode ability is restored");
  ASSERT_TRUE(Await([&] { return !host_.notices.empty(); }, 20000));
  EXPECT_EQ(host_.notices, std::vector<std::string>{pool});
  SavePng(nvd2_, 1, "nvd2-output1-no-ability.png");
  // Its source stops: restored.
  dialog.Output(1).Control()->ToolButton.Emit(0, vistagrid::kButtonClose, int16_t{1});
  ASSERT_TRUE(Await([&] { return host_.notices.size() >= 2; }, 20000));
  EXPECT_EQ(host_.notices.back(), restored);
  // The notice may come before the window's own answer is back.
  EXPECT_TRUE(Await([&] {
    return core_->GetDecoder(nvd2_).decodeChannels[1].enable == 0 && dialog.WindowText(1, 0).empty();
  })) << dialog.WindowText(1, 0);
  // A report of a decoder not in the list shows nothing.
  dialog.OnDecodeAbility(9999, 1);
  EXPECT_EQ(host_.notices.size(), 2u);
}

TEST_F(NvdOperateDlgTest, LoginStatesAndPages) {
  PageDouble* tour = nullptr;
  PageDouble* decodeTour = nullptr;
  NvdOperatePageMakers pages;
  pages.tour = [&tour](QWidget* parent) { return tour = new PageDouble(parent); };
  pages.decodeTour = [&decodeTour](QWidget* parent) { return decodeTour = new PageDouble(parent); };
  Dlg& dialog = MakeDialog(std::move(pages));
  ASSERT_NE(tour, nullptr);
  EXPECT_FALSE(dialog.Item<QAbstractButton>(Dlg::kTvAdjust)->isEnabled());  // no maker
  Show(dialog, nvd16_);
  EXPECT_EQ(tour->shown.back(), nvd16_);
  EXPECT_EQ(decodeTour->shown.back(), nvd16_);
  // A source dropped on the decode-tour page is the page's.
  dialog.Item<QAbstractButton>(Dlg::kTour)->click();
  EXPECT_EQ(dialog.CurrentView(), Dlg::kViewTour);
  EXPECT_FALSE(dialog.Output(0).Control()->isVisible());
  EXPECT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 3), platform::ObjectHandle(tour->Widget())), 0);
  EXPECT_EQ(tour->sources, std::vector<int>{MakeChannelKey(kDvr, 0, 3)});
  // A source double click while a page shows does nothing, not even a box.
  dialog.Output(0).SelectWindow(0);
  dialog.OnSourceDoubleClick(SourceItem(dialog, MakeChannelKey(kDvr, 0, 0)));
  Settle(dialog);
  EXPECT_EQ(core_->GetDecoder(nvd16_).decodeChannels[0].enable, 0);
  EXPECT_TRUE(Boxes().empty());
  dialog.Item<QAbstractButton>(Dlg::kOperate)->click();

  // Another decoder goes offline: its notice; the shown decoder and the pages stay.
  ASSERT_EQ(core_->Decoders().LogoutNotify(nvd2_), 0);
  ASSERT_TRUE(Await([&] { return !host_.notices.empty(); }, 5000));
  EXPECT_NE(host_.notices.back().find("Wall 2x2"), std::string::npos);
  EXPECT_EQ(dialog.CurrentDecoder(), nvd16_);
  EXPECT_EQ(tour->shown.back(), nvd16_);
  host_.notices.clear();
  // The decoder goes offline: no decoder shown, the notice, "Login" again.
  const std::string title = "Wall 16x4";
  ASSERT_EQ(core_->Decoders().LogoutNotify(nvd16_), 0);
  ASSERT_TRUE(Await([&] { return !host_.notices.empty(); }, 5000));
  EXPECT_EQ(dialog.CurrentDecoder(), 0);
  EXPECT_EQ(tour->shown.back(), 0);
  EXPECT_NE(host_.notices.back().find(Translated("Device offline!")), std::string::npos);
  EXPECT_NE(host_.notices.back().find(title + "(ID:" + std::to_string(nvd16_) + ";IP:127.0.0.1)"), std::string::npos);
  EXPECT_TRUE(dialog.Item<QAbstractButton>(Dlg::kLogin)->isVisibleTo(&dialog));
  // Shown while logged out: its outputs without texts, no decode tour.
  Show(dialog, nvd16_);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(dialog.WindowText(0, l), "") << l;
  EXPECT_FALSE(dialog.Item<QAbstractButton>(Dlg::kDecodeTour)->isEnabled());
  // "Login" hands the decoder to the login queue; the login comes back as a message.
  dialog.Item<QAbstractButton>(Dlg::kLogin)->click();
  EXPECT_EQ(host_.logins, std::vector<int>{nvd16_});
  ASSERT_EQ(core_->LoginDecoder(nvd16_), 0);
  Settle(dialog);
  ASSERT_TRUE(Await([&] { return dialog.Item<QAbstractButton>(Dlg::kLogout)->isVisibleTo(&dialog); }, 5000));
  // A device login message with another state is ignored; with 1 the channels are read again.
  dialog.OnDeviceLoginState(kDvr, 0);
  dialog.OnDeviceLoginState(kDvr, 1);
  ASSERT_NE(SourceItem(dialog, kDvr), nullptr);
  EXPECT_EQ(SourceItem(dialog, kDvr)->childCount(), 4);
  // A device that is not in the tree is not added.
  dialog.OnDeviceLoginState(kNvr, 1);
  EXPECT_EQ(SourceItem(dialog, kNvr), nullptr);
  EXPECT_TRUE(SaveSkinArtefact(GrabShaped(dialog), "CNvdOperateDlg-pages.png"));
}

// The stream-type box names the stream of each new assignment.
TEST_F(NvdOperateDlgTest, TheStreamTypeBoxChoosesTheExtraStream) {
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd16_);
  auto* box = dialog.Item<QComboBox>(Dlg::kStreamType);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 2);
  box->setCurrentIndex(1);
  ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 0), SubWindow(dialog, 2, 3)), 0);
  Settle(dialog);
  EXPECT_EQ(core_->GetDecoder(nvd16_).decodeChannels[11].streamType, 1);
  EXPECT_EQ(dialog.WindowText(2, 3), Text3("Demo DVR 4", "Gate", Translated("Accessory")));
}

// The list editor removed the shown decoder: a refresh shows the first one left.
TEST_F(NvdOperateDlgTest, ARefreshAfterTheShownDecoderWentShowsTheFirst) {
  NvdDeviceInfo never;
  never.id = core_->Decoders().LastDecoderId() + 1;
  SetText(never.title, "Never logged in");
  ASSERT_EQ(core_->Decoders().AddDevice(never), 0);
  Dlg& dialog = MakeDialog();
  // A decoder never logged in since the list was loaded: no output, no page buttons.
  Show(dialog, never.id);
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(dialog.Output(k).Control()->isEnabled()) << k;
  EXPECT_FALSE(dialog.Item<QAbstractButton>(Dlg::kDecodeTour)->isEnabled());
  EXPECT_FALSE(dialog.Item<QAbstractButton>(Dlg::kTvAdjust)->isEnabled());
  EXPECT_TRUE(dialog.Item<QAbstractButton>(Dlg::kLogin)->isVisibleTo(&dialog));
  Show(dialog, nvd16_);
  ASSERT_EQ(core_->Decoders().LogoutQuiet(nvd16_), 0);
  ASSERT_EQ(core_->Decoders().DeleteDevice(nvd16_), 0);
  dialog.Refresh();
  dialog.WaitIdle();
  EXPECT_EQ(dialog.CurrentDecoder(), nvd2_);
  EXPECT_EQ(dialog.DecoderTree()->topLevelItemCount(), 2);
}

// With the talk entries on, the window menu offers the talk formats the decoder and the
// source device share; the source device is logged in first.
TEST_F(NvdOperateDlgTest, TheWindowMenuStartsATalkBridgeOnASharedFormat) {
  skin.Config().Tavix_SpecialEnable = 1;
  Dlg& dialog = MakeDialog();
  Show(dialog, nvd16_);
  ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 0), SubWindow(dialog, 0, 0)), 0);
  Settle(dialog);
  if (core_->GetDecoder(nvd16_).talkFormats.count < 1) GTEST_SKIP() << "the decoder lists no talk format";
  std::vector<std::string> offered;
  skin.script.QueueMenuAnswer([&offered](const ui::MenuModel& menu) -> uint32_t {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) offered.push_back(menu.GetItem(i)->text);
    return menu.GetMenuItemCount() > 1 ? menu.GetItem(1)->id : 0;
  });
  dialog.Output(0).SelectWindow(0);
  dialog.Output(0).Control()->RightClick.Emit(0, 10, 10);
  // The device logs in on the worker, then the menu opens.
  ASSERT_TRUE(Await([&] { return !offered.empty() || !Boxes().empty() || !host_.notices.empty(); }, 10000));
  ASSERT_TRUE(host_.notices.empty()) << host_.notices.front();
  ASSERT_GE(offered.size(), 2u);
  EXPECT_EQ(offered[0], Translated("Copy Video Info"));
  Settle(dialog);
  EXPECT_EQ(core_->GetDecoder(nvd16_).talking, 1);
  EXPECT_EQ(core_->Decoders().TalkDecoderId(), nvd16_);
}

// The program's core with a decoder manager whose assignments answer as told.
class AnsweringManager : public CNvdManager {
 public:
  int AssignDecodeChannel(int, int, const NvdSource& source, int) override {
    sources.push_back(source);
    return answer;
  }
  int answer = 0;
  std::vector<NvdSource> sources;
};

class AnsweringCore : public INvdOperateCore {
 public:
  AnsweringCore(INvdOperateCore& core, CNvdManager& manager) : core_(core), manager_(manager) {}
  CNvdManager& Decoders() override { return manager_; }
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override { return core_.ListDecoders(out); }
  NvdDeviceInfo GetDecoder(int id) override { return core_.GetDecoder(id); }
  int LogoutDecoder(int id) override { return core_.LogoutDecoder(id); }
  int ListDevices(std::vector<DeviceInfo>& out) override { return core_.ListDevices(out); }
  DeviceInfo GetDevice(int id) override { return core_.GetDevice(id); }
  DeviceInfo FindDeviceByAddress(const std::string& a, uint16_t p) override { return core_.FindDeviceByAddress(a, p); }
  int IsDeviceTypeShown(const std::string& type) override { return core_.IsDeviceTypeShown(type); }
  int LoginDevice(int id) override { return core_.LoginDevice(id); }
  std::string GetDeviceLoginErrorText(int id) override { return core_.GetDeviceLoginErrorText(id); }
  std::string GetTalkFormatName(int encoding) override { return core_.GetTalkFormatName(encoding); }
  CopiedVideoEntry GetCopiedVideoHead() override { return core_.GetCopiedVideoHead(); }
  void SetCopiedVideoHead(int32_t d, int32_t c) override { core_.SetCopiedVideoHead(d, c); }
  int CopiedVideoHasDevice(int kind) override { return core_.CopiedVideoHasDevice(kind); }

 private:
  INvdOperateCore& core_;
  CNvdManager& manager_;
};

// What the operator is told when the source cannot be written or the decoder refuses it;
// the sub-window's text changes only on success.
TEST_F(NvdOperateDlgTest, AnAssignmentThatFailsSaysWhy) {
  AnsweringManager manager;
  AnsweringCore answering(*view_, manager);
  dialog_ = std::make_unique<Dlg>(answering, skin.Config(), host_, NvdOperatePageMakers{});
  Dlg& dialog = *dialog_;
  Show(dialog, nvd16_);
  struct Case {
    int answer;
    std::vector<std::string> boxes;
    bool shown;
  };
  const Case cases[] = {
      {CNvdManager::kSourceTooLong, {Translated(kSourceDoesNotFit)}, false},
      {CNvdManager::kSourceUnresolved, {Translated(kSourceDoesNotFit)}, false},
      {-1, {Translated(kOperationFail)}, false},
      {0, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    manager.answer = c.answer;
    dialog.Output(1).SetWindowInfoText(2, "");
    ASSERT_EQ(dialog.DropSource(MakeChannelKey(kDvr, 0, 1), SubWindow(dialog, 1, 2)), 0);
    Settle(dialog);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(dialog.WindowText(1, 2), c.shown ? Text3("Demo DVR 4", "Lobby", Translated("Major")) : "");
  }
  // The source as the device table has it, for decode channel 6's entry.
  ASSERT_EQ(manager.sources.size(), 4u);
  EXPECT_EQ(manager.sources[0].address, "127.0.0.1");
  EXPECT_EQ(manager.sources[0].port, set_->server(0).port());
  EXPECT_EQ(manager.sources[0].user, "admin");
  EXPECT_EQ(manager.sources[0].channel, 1);
}

}  // namespace
}  // namespace tavix::test
