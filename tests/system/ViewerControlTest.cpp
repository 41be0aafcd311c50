// The whole program with a control library registered under the e-map viewer's class id
// (the dispatch fixture): the bottom bar's E-Map page makes it by class id, places it, and
// drives it as it drives the viewer: picture folder, map file and the simulated devices'
// node states.
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/CBottomBar.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/com/AtlasViewerContract.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/system/ProgramFixture.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;

class ViewerControlTest : public test::ProgramFixture {
 protected:
  ViewerControlTest() {
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~ViewerControlTest() override { platform::SetLogSink(std::move(previous_)); }

  // The fixture control's calls, in order ("Name(args)").
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> calls;
    const std::string prefix = "fixture control: ";
    for (const std::string& line : lines_) {
      if (const size_t at = line.find(prefix); at != std::string::npos) calls.push_back(line.substr(at + prefix.size()));
    }
    return calls;
  }
  bool Called(const std::string& call) {
    for (const std::string& c : Calls()) {
      if (c == call) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  platform::LogSink previous_;
};

TEST_F(ViewerControlTest, TheEmapPageShowsTheControlRegisteredUnderTheViewersClassId) {
  ASSERT_TRUE(started_);
  const std::string library = platform::ModuleFolder() + "libfixture_control_viewer.so";
  ASSERT_TRUE(com::RegisterControlFile(library).Ok());
  ASSERT_EQ(com::LookupClassOfProgId(atlasviewer::kProgId), atlasviewer::kClassId);

  QWidget* page = OpenEmapPageAfterLogin();
  ASSERT_NE(page, nullptr);
  auto* control = page->findChild<QLabel*>("FixtureControl");
  ASSERT_NE(control, nullptr) << "the page shows no control made from the library";
  EXPECT_TRUE(control->isVisible());
  EXPECT_GT(control->width(), 200);
  EXPECT_GT(control->height(), 200);
  for (QLabel* label : page->findChildren<QLabel*>()) {
    EXPECT_NE(label->text().toStdString(), Tr("Control not installed"));
  }

  // Driven as the viewer: pictures, map, then every channel of the logged-in devices
  // enabled with its name and the online state.
  EXPECT_TRUE(Called("ImgPath=" + Config().EMapImageDir));
  EXPECT_TRUE(Called("LoadXMLFile(" + Config().EMapFile + ")"));
  for (int id : {1001, 1002, 1003}) {
    const DeviceInfo device = Core().GetDevice(id);
    // A network camera is one node under its device id and title.
    const bool camera = GetText(device.type) == "IPC";
    const std::string key = camera ? std::to_string(id) : std::to_string(device.channels[0].key);
    const std::string name = GetText(camera ? device.title : device.channels[0].name);
    EXPECT_TRUE(Await([&] { return Called("SetNodeInfo(" + key + ",{" + name + ",-1,1,})"); }, 5000))
        << "device " << id << " channel " << key;
    EXPECT_TRUE(Called("EnableCameraNode(" + key + ",1,0)")) << key;
  }
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 3u);
  auto position = [&](const std::string& prefix) {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind(prefix, 0) == 0) return i;
    }
    return calls.size();
  };
  EXPECT_LT(position("ImgPath="), position("LoadXMLFile("));
  EXPECT_LT(position("LoadXMLFile("), position("SetNodeInfo("));

  EXPECT_TRUE(page->grab().save(QString::fromStdString(ArtefactDir() + "/emap_page_fixture_control.png")));
  EXPECT_EQ(TavixUnregisterClass(atlasviewer::kClassId), com::kS_OK);
}

}  // namespace
}  // namespace tavix
