// The progress window (the callback's value, the bar, the title), the picture preview
// (loading by the name's extension, backup through the start-up worker) and the channel
// attribute window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <mutex>

#include "app/CAutoRunDlg.h"
#include "app/CPreviewPicture.h"
#include "app/CChannelAttrDlg.h"
#include "app/IAutoRunCore.h"
#include "app/CProgressDlg.h"
#include "app/ShellNotice.h"
#include "platform/AppMessages.h"
#include "tests/support/ShellTestSupport.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::Translated;

using MinorDialogsTest = test::ShellFixture;

// The shipped skin's bar: its full picture differs from its empty one along the bar.
TEST_F(MinorDialogsTest, TheShippedProgressBarFillsVisibly) {
  QWidget mainWindow;
  CProgressDlg dialog(skin.Config(), &mainWindow, &mainWindow);
  const QRect bar = dialog.SkinSet().BarRect();
  ASSERT_FALSE(bar.isEmpty());
  const QImage full = dialog.SkinSet().BackgroundImage(CLoadBmp::kPressed).convertToFormat(QImage::Format_RGB32);
  const QImage empty = dialog.SkinSet().BackgroundImage(CLoadBmp::kDisabled).convertToFormat(QImage::Format_RGB32);
  // Probes two pixels inside each end and at the middle, so a skin whose full and empty pictures
  // differ only over part of the bar is caught.
  for (int x : {bar.left() + 2, bar.center().x(), bar.right() - 2}) {
    EXPECT_NE(full.pixel(x, bar.center().y()), empty.pixel(x, bar.center().y())) << x;
  }
  // The value runs to 200 and the percentage is half of it, so 150 draws the bar three quarters
  // full.
  dialog.SetProgress(150);
  test::CheckWindowLook(dialog, "progress_shipped_75");
}

// The card's progress is posted, so some arrives after the dialog went: it keeps the value
// and leaves the main window's title as the program set it.
TEST_F(MinorDialogsTest, ProgressAfterTheDialogWentLeavesTheMainTitle) {
  QWidget mainWindow;
  CProgressDlg dialog(skin.Config(), &mainWindow, &mainWindow);
  dialog.Begin();
  // The title shows half the value, so 60 reads as 30%.
  dialog.SetProgress(60);
  EXPECT_EQ(mainWindow.windowTitle().toStdString(), Translated("Loading...") + " 30%");
  dialog.End();
  EXPECT_FALSE(dialog.isVisible());
  // Set after End, so a late SetProgress that still wrote the title would overwrite this text and
  // show up below.
  mainWindow.setWindowTitle("Tavix 1.0");
  dialog.SetProgress(110);
  EXPECT_EQ(dialog.Progress(), 110);
  EXPECT_EQ(mainWindow.windowTitle().toStdString(), "Tavix 1.0");
}

TEST_F(MinorDialogsTest, TheProgressCallbackPostsItsValueAndTheWindowShowsIt) {
  // Bar pictures of their own colours.
  SkinMainSettings& pictures = skin.Config().Progress.MainSettings;
  // Loaded only for its size: the two replacement pictures must match the normal one, or the bar
  // rectangle would not fit them.
  const QImage normal(QString::fromStdString(pictures.BackImage_Up));
  ASSERT_FALSE(normal.isNull());
  const fs::path folder = test::MakeTempDir("progress");
  // The paths in the configuration are replaced before the dialog is built from it. Two flat
  // colours make every bar pixel tell clearly which picture it came from.
  for (auto [path, colour] : {std::pair{&pictures.BackImage_Down, qRgb(40, 200, 90)},
                              std::pair{&pictures.BackImage_Disable, qRgb(90, 90, 90)}}) {
    QImage picture(normal.size(), QImage::Format_RGB32);
    picture.fill(colour);
    *path = (folder / (std::to_string(colour) + ".bmp")).string();
    ASSERT_TRUE(picture.save(QString::fromStdString(*path), "BMP"));
  }
  QWidget mainWindow;
  CProgressDlg dialog(skin.Config(), &mainWindow, &mainWindow);
  dialog.Begin();
  // Begin alone gives the title the short name and version; the loading text comes only with the
  // first progress value.
  EXPECT_EQ(mainWindow.windowTitle().toStdString(),
            Translated(skin.Config().Tavix_ShortName) + " " + skin.Config().Version);
  struct Case {
    int done, total, posted, percent;
  };
  // Posted is 10 + done * 100 / total in whole numbers and the percentage is half of that, rounded
  // down: 1 of 3 gives 10 + 33 = 43, shown as 21%. A total of 0 counts as finished and gives 110.
  const Case cases[] = {{10, 10, 110, 55}, {0, 10, 10, 5}, {5, 10, 60, 30}, {3, 0, 110, 55}, {1, 3, 43, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    EXPECT_EQ(PostProgressCallback(c.done, c.total, 1), c.posted);
    // The returned value is handed to the dialog directly, so the check does not wait for a posted
    // message to be delivered.
    dialog.SetProgress(c.posted);
    EXPECT_EQ(dialog.Progress(), c.posted);
    EXPECT_EQ(mainWindow.windowTitle().toStdString(), Translated("Loading...") + " " + std::to_string(c.percent) + "%");
  }
  EXPECT_EQ(PostProgressCallback(1, 2, 0), 60);  // no window: nothing posted

  // The bar: its left 55 % from the pressed picture, the rest from the disabled one.
  dialog.SetProgress(110);
  const QRect bar = dialog.SkinSet().BarRect();
  ASSERT_FALSE(bar.isEmpty());
  const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage full = dialog.SkinSet().BackgroundImage(CLoadBmp::kPressed).convertToFormat(QImage::Format_RGB32);
  const QImage empty = dialog.SkinSet().BackgroundImage(CLoadBmp::kDisabled).convertToFormat(QImage::Format_RGB32);
  // The same whole-number share of 200 that the dialog draws: a bar 400 wide would change pictures
  // 220 pixels from its left.
  const int edge = bar.left() + bar.width() * 110 / 200;
  const int y = bar.center().y();
  // Without this difference the pixel checks below would pass whichever picture was drawn.
  ASSERT_NE(full.pixel(bar.left() + 1, y), empty.pixel(bar.left() + 1, y)) << "the two pictures differ there";
  // The probes keep two pixels away from the edge on both sides, so rounding of the split cannot
  // fail them.
  for (int x : {bar.left() + 1, edge - 2}) EXPECT_EQ(shot.pixel(x, y), full.pixel(x, y)) << x;
  for (int x : {edge + 2, bar.right() - 1}) EXPECT_EQ(shot.pixel(x, y), empty.pixel(x, y)) << x;
  test::CheckWindowLook(dialog, "progress_55");
  EXPECT_EQ(BoxCount(), 0u) << "no missing picture";
}

// The start-up worker's view of a core with only a backup list.
class BackupCore : public IAutoRunCore {
 public:
  // The device, decoder and server calls report empty lists and failed logins, which leaves the
  // backup list as the only work to be found here.
  int ListDevices(std::vector<DeviceInfo>&) override { return 0; }
  int ListLoggedInDevices(std::vector<DeviceInfo>&) override { return 0; }
  DeviceInfo GetDevice(int) override { return {}; }
  int LoginDevice(int) override { return -1; }
  std::string GetLoginErrorText(int) override { return {}; }
  int CheckDeviceHealth(int) override { return 0; }
  int SyncDeviceTime(int, int64_t, int) override { return 0; }
  int ListDecoders(std::vector<NvdDeviceInfo>&) override { return 0; }
  NvdDeviceInfo GetDecoder(int) override { return {}; }
  int LoginDecoder(int) override { return -1; }
  int ListVornServers(std::vector<VornServerInfo>&) override { return 0; }
  VornServerInfo GetVornServer(int) override { return {}; }
  int LoginVornServer(int) override { return -1; }
  std::string VornErrorText(int) override { return {}; }
  // Not part of the interface: the preview's callback calls it to queue an item. The lock is
  // needed because the worker takes items from the same list.
  int Add(const BackupFileItem& item) {
    std::lock_guard lock(mutex_);
    backups_.push_back(item);
    ++added;
    return 0;
  }
  int GetBackupCount() override {
    std::lock_guard lock(mutex_);
    return static_cast<int>(backups_.size());
  }
  BackupFileItem FrontBackupFile() override {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the item stays valid after PopBackupFile removes it.
    // An empty list gives a default item.
    return backups_.empty() ? BackupFileItem{} : backups_.front();
  }
  int PopBackupFile() override {
    std::lock_guard lock(mutex_);
    // Popping an empty deque is undefined behaviour, so an extra call has to do nothing.
    if (!backups_.empty()) backups_.pop_front();
    return 0;
  }
  int ClearBackupFiles() override {
    std::lock_guard lock(mutex_);
    backups_.clear();
    return 0;
  }
  // Counts items ever queued. Popping and clearing leave it alone, so tests can read it after the
  // list has been emptied.
  int added = 0;  // UI thread

 private:
  // Guards backups_; each method that touches the list takes it for its whole body.
  std::mutex mutex_;
  std::deque<BackupFileItem> backups_;
};

// Receives the notices sent to the main window and runs a real CAutoRunDlg over BackupCore, so a
// backup goes the whole way from the button to the copied file.
class PreviewTest : public test::ShellFixture {
 protected:
  // The members are built before this body runs, so the inbox is ready when it becomes the target.
  PreviewTest() { platform::SetMainWindowTarget(&inbox_); }
  // The target is cleared before the members are destroyed, so no message is sent to an inbox that
  // is gone.
  ~PreviewTest() override { platform::SetMainWindowTarget(nullptr); }

  // Runs the event loop until a notice arrived (at most 15 s).
  bool WaitForNotice() {
    QElapsedTimer elapsed;
    elapsed.start();
    // Checks the list again after each wake-up, because a loop can end without a notice having
    // been stored.
    while (notices_.empty() && elapsed.elapsed() < 15000) {
      QEventLoop loop;
      // Holds a reference to the local loop, so it must be reset before the loop leaves scope at
      // the end of this pass.
      wake_ = [&loop] { loop.quit(); };
      // Waits only for what is left of the 15 s. With the loop as its context the timer dies with
      // it.
      QTimer::singleShot(static_cast<int>(15000 - elapsed.elapsed()), &loop, &QEventLoop::quit);
      if (notices_.empty()) loop.exec();
      wake_ = nullptr;
    }
    return !notices_.empty();
  }
  // Writes a small one-colour picture. The format is given apart from the name, so the name can
  // carry misleading extensions.
  fs::path Picture(const std::string& name, const char* format) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(20, 120, 220));
    const fs::path path = folder_ / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
    return path;
  }

  fs::path folder_ = test::MakeTempDir("preview");
  std::vector<std::string> notices_;
  // Set only while WaitForNotice has a loop; empty otherwise, so the inbox tests it before
  // calling.
  std::function<void()> wake_;
  // Declared after notices_ and wake_, which its handler uses, so it is destroyed before them.
  platform::AppMessageReceiver inbox_{platform::AppMessageReceiver::EventHandler([this](platform::AppMessageEvent& e) {
    if (e.message() != platform::WM_NOTICE_RECORD) return;
    // Taking the payload passes its ownership here; an event without one adds no text.
    if (std::unique_ptr<ShellNotice> n = e.TakePayload<ShellNotice>()) notices_.push_back(n->text);
    if (wake_) wake_();
  })};
  // Must stay declared before autoRun_, which is built over it and has to be destroyed first.
  BackupCore backupCore_;
  CAutoRunDlg autoRun_{backupCore_, skin.Config()};
};

TEST_F(PreviewTest, LoadsByTheExtensionAtTheEndOfTheName) {
  CPreviewPicture preview([this](const BackupFileItem& item) { return backupCore_.Add(item); }, &autoRun_);
  struct Case {
    std::string name;
    const char* format;
    int result;
  };
  // Only the last extension counts, in either case: x.bmp.jpg loads as JPG, while q.jpg.png is
  // refused although .jpg stands in its middle. The PNG files are valid pictures, refused for
  // their names.
  const std::vector<Case> cases = {
      {"x.bmp.jpg", "JPG", 1}, {"y.BMP", "BMP", 1}, {"z.jpeg", "JPG", 1}, {"i.ico", "ICO", 1},
      {"p.png", "PNG", 0},     {"q.jpg.png", "PNG", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Picture(c.name, c.format);
    EXPECT_EQ(preview.LoadPicture(path.string()), c.result);
    EXPECT_EQ(preview.Item<QLineEdit>(CPreviewPicture::kPath)->text().toStdString(), path.string());
    // The PNG cases follow a successful icon, so this also shows that a refused file clears the
    // earlier picture.
    EXPECT_EQ(preview.PictureControl()->pixmap().isNull(), c.result == 0);
    if (c.name == "x.bmp.jpg") {
      preview.show();
      preview.grab().save(QString::fromStdString(test::ShellArtefactDir() + "/preview_picture.png"));
    }
  }
  // An accepted extension is not enough: a file that cannot be read gives 0 as well.
  EXPECT_EQ(preview.LoadPicture((folder_ / "missing.jpg").string()), 0);
}

TEST_F(PreviewTest, BackupCopiesIntoTheChosenFolderAndReportsAMissingSource) {
  CPreviewPicture preview([this](const BackupFileItem& item) { return backupCore_.Add(item); }, &autoRun_);
  const fs::path target = test::MakeTempDir("backup");
  const fs::path path = Picture("shot.jpg", "JPG");
  ASSERT_EQ(preview.LoadPicture(path.string()), 1);

  skin.script.QueueFolderCancel();
  preview.Item<QPushButton>(CPreviewPicture::kBackup)->click();
  // Cancelling the folder choice must queue nothing.
  EXPECT_EQ(backupCore_.added, 0);

  skin.script.QueueFolder(target.string());
  preview.Item<QPushButton>(CPreviewPicture::kBackup)->click();
  const std::vector<ui::ModalCall> folders = skin.script.CallsOf(ui::ModalKind::Folder);
  // The cancelled choice counts as a call too, so the accepted one is at index 1.
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[1].caption, Translated("Select Backup Directory:"));
  ASSERT_TRUE(WaitForNotice());
  EXPECT_EQ(notices_.back(), Translated("Backup files succeed!"));
  EXPECT_TRUE(fs::exists(target / "shot.jpg"));

  // WaitForNotice returns at once while an old notice is in the list, so the list is emptied
  // before the next backup.
  notices_.clear();
  // The picture stays loaded in the preview; only its source file goes, so the copy is what fails.
  fs::remove(path);
  skin.script.QueueFolder(test::MakeTempDir("backup2").string());
  preview.Item<QPushButton>(CPreviewPicture::kBackup)->click();
  ASSERT_TRUE(WaitForNotice());
  EXPECT_EQ(notices_.back(), Translated("Backup") + " 1 " + Translated("files faild!"));
  // The failing backup was queued like the good one: the missing source shows in the notice, not
  // at the click.
  EXPECT_EQ(backupCore_.added, 2);
}

TEST_F(MinorDialogsTest, TheChannelAttributeWindowShowsTheLatestTextsAndOkOnlyHidesIt) {
  CChannelAttrDlg dialog;
  EXPECT_FALSE(dialog.isVisible());
  const std::string device = "Gate 1";
  const std::string channel = "Camera 3";
  dialog.show();
  // The texts travel as addresses in integers, so both strings must stay alive during the call.
  dialog.ShowAttr(reinterpret_cast<intptr_t>(device.c_str()), reinterpret_cast<intptr_t>(channel.c_str()));
  EXPECT_EQ(dialog.GetItemText(CChannelAttrDlg::kDeviceName), device);
  EXPECT_EQ(dialog.GetItemText(CChannelAttrDlg::kChannelTitle), channel);
  EXPECT_TRUE(dialog.Item<QLineEdit>(CChannelAttrDlg::kDeviceName)->isReadOnly());
  dialog.grab().save(QString::fromStdString(test::ShellArtefactDir() + "/channel_attribute.png"));
  const std::string other = "Yard";
  // A zero address empties the field; the channel name from the call before must not remain.
  dialog.ShowAttr(reinterpret_cast<intptr_t>(other.c_str()), 0);
  EXPECT_EQ(dialog.GetItemText(CChannelAttrDlg::kDeviceName), other);
  EXPECT_EQ(dialog.GetItemText(CChannelAttrDlg::kChannelTitle), "");
  dialog.Item<QPushButton>(CChannelAttrDlg::kOk)->click();
  EXPECT_FALSE(dialog.isVisible());
  // The same object is shown again after OK, which only hid it; closing the window hides it too.
  dialog.show();
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace tavix
