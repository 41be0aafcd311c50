// Monitor tasks in the whole program with the demonstration devices playing in nine
// windows: "Add all windows to task" from a window's menu tells once, whole, what went in
// and what was refused; a task started from the run panel and stopped gives its windows
// back empty, the other windows playing on, and starts again on its own channels.
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/RightBarPanels.h"
#include "View/schedules/CSchemeDlg.h"
#include "View/schedules/SchemeTexts.h"
#include "config/CMonitorSchemeStore.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "tests/support/EditInput.h"
#include "tests/system/ProgramFixture.h"
#include "ui/ISchemeDlg.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;
using test::kLiveWindows;
namespace T = scheme_texts;

class MonitorTaskProgramTest : public test::ProgramFixture {
 protected:
  // The super user logged in, the nine demonstration windows playing.
  void StartPlaying() {
    ASSERT_TRUE(started_);
    QueueAdminLogin();
    dlg_ = MakeMainDlg();
    ASSERT_TRUE(dlg_->OnInitDialog());
    dlg_->setGeometry(0, 0, 1280, 900);
    for (int w = 0; w < kLiveWindows; ++w) {
      ASSERT_TRUE(Await([&] { return Playing(w).deviceId != 0; }, 30000)) << "window " << w;
    }
  }
  // The window's live channel (device 0 when it plays none).
  SubWndInfo Playing(int window) {
    VideoWndInfo info;
    if (Core().GetWindowInfo(window, info) != 0 || info.pictureCount < 1) return {};
    const SubWndInfo& picture = info.pictures[0];
    return picture.kind == kPictureLive && picture.HasStream() ? picture : SubWndInfo{};
  }
  MonitorTask StoredTask(const std::string& name) {
    std::vector<MonitorTask> found;
    Core().MonitorSchemes().GetTasks(name, found);
    return found.empty() ? MonitorTask{} : found.front();
  }
  std::string CameraText(int window, const SubWndInfo& picture) {
    return "(" + Tr(T::kWindow) + ":" + std::to_string(window + 1) + ";" + Tr(T::kDevice) + ":" +
           GetText(Core().GetDevice(picture.deviceId).title) + ";" + Tr(T::kChannel) + ":" +
           GetText(Core().GetChannelInfo(picture.deviceId * 10000 + picture.channel).name) + ")";
  }
  // Task `name` of four windows with one camera in each of its first windows.
  void StoreTask(const std::string& name, const std::vector<SubWndInfo>& cameras, int stream) {
    MonitorTask task;
    task.name = name;
    task.windowCount = 4;
    for (size_t w = 0; w < cameras.size(); ++w) {
      task.windows[static_cast<int>(w)] = {{cameras[w].deviceId, cameras[w].channel, stream, 10, -1}};
    }
    ASSERT_EQ(Core().MonitorSchemes().AddTask(name, task), 0);
  }
  vistagrid::CVistagrid& Grid() { return *dlg_->VideoDisplay()->Grid().Control(); }
  ISchemeDlg& Scheme() { return dlg_->Panels().rightBar->Scheme(); }
};

TEST_F(MonitorTaskProgramTest, AddAllWindowsToTaskTellsOnceWhatWentInAndWhatWasRefused) {
  StartPlaying();
  // Task T already holds the cameras of windows 3 and 6.
  const SubWndInfo third = Playing(2), sixth = Playing(5);
  StoreTask("T", {third, sixth}, 1);  // another stream is still the same camera

  skin_.script.ClearCalls();
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  skin_.script.QueueMenuAnswer(CVideoDisplay::kCmdTaskAllFirst);  // the first task: T
  test::editinput::Click(&Grid(), Qt::RightButton, Grid().Window(0)->geometry().center());

  const std::vector<ui::ModalCall> boxes = skin_.script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u) << "one account for all the windows";
  const std::string expected = Tr(T::kAddedToTask) + " [T]: 7/9 (" + Tr(T::kWindow) + ":1,2,4,5,7,8,9)\r\n" +
                               Tr(T::kAddFailed) + "\r\n" + Tr(T::kCameraExists) + "\r\n" + CameraText(2, third) +
                               "\r\n" + CameraText(5, sixth);
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_FALSE(boxes[0].popupsAllowed) << "the notices wait while the box is open";

  // The store holds the two cameras it had and the seven that went in, each once.
  const MonitorTask stored = StoredTask("T");
  size_t items = 0;
  for (const auto& [window, list] : stored.windows) items += list.size();
  EXPECT_EQ(items, 9u);
  EXPECT_EQ(stored.windowCount, 9);
  for (int w : {0, 1, 3, 4, 6, 7, 8}) {
    ASSERT_EQ(stored.windows.count(w), 1u) << w;
    EXPECT_EQ(stored.windows.at(w).back().deviceId, Playing(w).deviceId) << w;
  }
}

TEST_F(MonitorTaskProgramTest, AStoppedTaskGivesItsWindowsBackAndStartsAgainOnItsChannels) {
  StartPlaying();
  // T shows the cameras of windows 9 and 8 in windows 1 and 2.
  const SubWndInfo ninth = Playing(8), eighth = Playing(7);
  const SubWndInfo fifth = Playing(4);
  StoreTask("T", {ninth, eighth}, 0);
  auto showsTask = [&] {
    return Playing(0).deviceId == ninth.deviceId && Playing(0).channel == ninth.channel &&
           Playing(1).deviceId == eighth.deviceId && Playing(1).channel == eighth.channel &&
           Grid().Window(0)->PicturesShown() > 0 && Grid().Window(1)->PicturesShown() > 0;
  };

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first start" : "second start");
    Scheme().StartStopTask("T", 0);
    ASSERT_TRUE(Await(showsTask, 20000)) << "the task's channels in windows 1 and 2";
    Scheme().StartStopTask("T", CSchemeDlg::kStopFlag);
    // Windows 1 and 2 are empty, their titles cleared; window 5 plays on.
    EXPECT_TRUE(Await([&] { return Playing(0).deviceId == 0 && Playing(1).deviceId == 0; }, 5000));
    EXPECT_TRUE(Await([&] { return Grid().Window(0)->title.empty() && Grid().Window(1)->title.empty(); }, 5000))
        << Grid().Window(0)->title << " | " << Grid().Window(1)->title;
    // An empty window looks like one that never played: the grid's empty ground, not the
    // last picture or black.
    const QImage shot = dlg_->grab().toImage();
    shot.save(QString::fromStdString(ArtefactDir("tasks") + "/stopped-" + std::to_string(round) + ".png"));
    EXPECT_EQ(Playing(4).deviceId, fifth.deviceId);
    // Nothing of the task comes back on its own.
    Await([] { return false; }, 2500);
    EXPECT_EQ(Playing(0).deviceId, 0);
    EXPECT_EQ(Playing(1).deviceId, 0);
  }
}

}  // namespace
}  // namespace tavix
