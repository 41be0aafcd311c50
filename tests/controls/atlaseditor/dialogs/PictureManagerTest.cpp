// The picture manager and its picture editor against a fake panel and temporary folders:
// adding (locally and by upload to the loopback picture server), changing and removing
// pictures, the editor's checks, and every failure leaving document, panel, files and rows
// as they were.
#include <QHeaderView>
#include <algorithm>
#include <functional>
#include <QLabel>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/atlaseditor/dialogs/CEditPicDlg.h"
#include "controls/atlaseditor/dialogs/CListCtrlEx.h"
#include "controls/atlaseditor/dialogs/CMapInfoDlg.h"
#include "controls/atlaseditor/dialogs/CPicEditDlg.h"
#include "controls/atlaseditor/dialogs/PictureFiles.h"
#include "tests/controls/atlaseditor/dialogs/DialogsFixture.h"
#include "tests/support/PictureServer.h"

namespace tavix::atlaseditor::test {
namespace {

using tavix::test::PictureServer;
using tavix::test::ReadFile;
using tavix::test::WriteFile;

// Every file in a folder, hidden ones included, by name.
std::vector<std::string> FilesIn(const fs::path& folder) {
  // A folder that is missing or cannot be read gives an empty list, because the error code
  // overload of the iterator yields the end iterator instead of throwing. Subfolders, pipes and
  // other special entries are left out.
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted to let tests compare them with a
  // literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// A loopback port that nothing listens on.
uint16_t ClosedPort() {
  // Binding to port 0, left by the zeroed address, makes the kernel pick a free port, and
  // getsockname reads which one it was. The socket is closed without a call to listen, so a later
  // connection to that port is refused at once rather than left waiting.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t length = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  close(fd);
  return ntohs(addr.sin_port);
}

// Fixture that builds the manager on first use, on top of whichever fake host is current. Tests
// set up the host first and then call Manager(), directly or through OpenAdd and OpenModify; rows
// listed after that call come too late for Open().
class PictureManagerTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    source = WriteJpeg(sources / "plan.jpg");
  }

  // Table tests that call FreshHost must reach the panel through here: after the first switch the
  // inherited host is no longer the one the manager works on.
  FakePictureHost& Host() { return *current; }
  // A fresh panel for the next case of a table.
  void FreshHost() {
    // The manager was built on the old host, so it has to go before the assignment below destroys
    // a previous spare. The folders are not emptied, so a file left behind by one case also shows
    // up in the checks of the next.
    manager.reset();
    spare = std::make_unique<FakePictureHost>();
    spare->fileRoot = fileRoot.string() + "/";
    current = spare.get();
    modal.ClearCalls();
  }

  CEditPicDlg& Manager() {
    if (!manager) {
      // Built once and kept until FreshHost drops it, so cases that share a manager also share its
      // rows. The waits set here are defaults; a test that wants a shorter one sets it after this
      // call, and again after each FreshHost.
      manager = std::make_unique<CEditPicDlg>(Host());
      manager->SetConnectWaitMs(2000);
      manager->SetUploadWaitMs(5000);
      manager->Open();
    }
    return *manager;
  }

  CPicEditDlg& OpenAdd() {
    ClickId(Manager(), CEditPicDlg::kAdd);
    EXPECT_NE(Manager().PictureEditor(), nullptr);
    return *Manager().PictureEditor();
  }

  CPicEditDlg& OpenModify(int row) {
    // Modify is disabled while no row is selected, so the selection has to come before the click.
    Manager().List()->SetItemSelected(row, true);
    ClickId(Manager(), CEditPicDlg::kModify);
    EXPECT_NE(Manager().PictureEditor(), nullptr);
    return *Manager().PictureEditor();
  }

  void Browse(CPicEditDlg& editor, const std::string& path) {
    // The answer is queued first because the click opens the file dialog and takes the answer from
    // the queue before it returns.
    modal.QueueFile(path);
    ClickId(editor, CPicEditDlg::kBrowse);
  }

  // Fills the editor and presses its OK.
  void Submit(CPicEditDlg& editor, const std::string& name, const std::string& title, const std::string& file) {
    // An empty file name skips browsing: a new picture then has no file, while a modified one
    // keeps the file it has. The description is left as the editor shows it.
    if (!file.empty()) Browse(editor, file);
    editor.SetItemText(CPicEditDlg::kName, name);
    editor.SetItemText(CPicEditDlg::kTitle, title);
    ClickId(editor, platform::IDOK);
  }

  int Adds() const {
    // Counts the add calls that reached the panel, refused ones included: with refuseAdd set the
    // count is 1 although no picture stays in the document.
    return static_cast<int>(std::count_if(current->edits.begin(), current->edits.end(),
                                          [](const auto& e) { return e.first == kPictureAdd; }));
  }

  std::string source;
  FakePictureHost* current = &host;
  std::unique_ptr<FakePictureHost> spare;
  // Declared last so that it is destroyed first, while the host it was built on, spare or
  // inherited, still exists.
  std::unique_ptr<CEditPicDlg> manager;
};

TEST_F(PictureManagerTest, OpeningListsThePanelsPicturesWithModifyAndRemoveOffUntilARowIsSelected) {
  host.AddListed(3, "Floor 1", "Ground floor", "0_3_1.JPG");
  host.AddListed(4, "Floor 2", "Upper floor", "0_4_2.JPG", 0);
  CEditPicDlg& m = Manager();
  EXPECT_EQ(m.windowTitle().toStdString(), "Backgroud picture manager");
  ASSERT_EQ(m.List()->GetColumnCount(), 3);
  EXPECT_EQ(m.List()->GetColumnText(0), "Picture Name");
  EXPECT_EQ(m.List()->GetColumnText(1), "Picture Title");
  EXPECT_EQ(m.List()->GetColumnText(2), "Picture File");
  EXPECT_EQ(m.List()->columnWidth(0), 190);
  EXPECT_EQ(m.List()->columnWidth(2), 180);
  EXPECT_TRUE(m.List()->header()->sectionsMovable());
  ASSERT_EQ(m.RowCount(), 2);
  EXPECT_EQ(m.List()->GetItemText(1, 0), "Floor 2");
  EXPECT_EQ(m.List()->GetItemText(1, 1), "Upper floor");
  EXPECT_EQ(m.List()->GetItemText(1, 2), "0_4_2.JPG");
  EXPECT_TRUE(m.GetDlgItem(CEditPicDlg::kAdd)->isEnabled());
  EXPECT_FALSE(m.GetDlgItem(CEditPicDlg::kModify)->isEnabled());
  EXPECT_FALSE(m.GetDlgItem(CEditPicDlg::kRemove)->isEnabled());
  // Selecting the row in code is enough to switch the buttons on; no mouse press is needed.
  m.List()->SetItemSelected(0, true);
  EXPECT_TRUE(m.GetDlgItem(CEditPicDlg::kModify)->isEnabled());
  EXPECT_TRUE(m.GetDlgItem(CEditPicDlg::kRemove)->isEnabled());
}

TEST_F(PictureManagerTest, AddingLocallyCopiesToTheFileRootAndTheControlsMapsFolder) {
  host.mapId = 3;
  // The new file name is made of map id, image id and a running number: map 3, first image id 1
  // and 6 + 1 give 3_1_7.JPG.
  host.number = 6;  // pictures added earlier while the control was loaded
  CPicEditDlg& editor = OpenAdd();
  EXPECT_EQ(editor.windowTitle().toStdString(), "Add Picture");
  // The stray quote, line break and blanks at the end of the name, and the blanks after the title,
  // are expected to be cut off before anything is stored.
  Submit(editor, "Floor 1'\r\n  ", "Ground floor   ", source);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();
  EXPECT_FALSE(editor.isVisible());

  const std::string file = "3_1_7.JPG";
  EXPECT_EQ(ReadFile(fileRoot / file), ReadFile(source));
  EXPECT_EQ(ReadFile(OwnMaps() / file), ReadFile(source));
  EXPECT_EQ(FilesIn(fileRoot), std::vector<std::string>{file});  // nothing staged is left
  EXPECT_EQ(FilesIn(OwnMaps()), std::vector<std::string>{file});
  const emap::XMLImage* image = host.document.FindImage(1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->name.str(), "Floor 1");
  EXPECT_EQ(image->title.str(), "Ground floor");
  EXPECT_EQ(image->image.str(), file);
  ASSERT_EQ(host.edits.size(), 1u);
  EXPECT_EQ(host.edits[0].first, kPictureAdd);
  EXPECT_EQ(host.edits[0].second.fileName, file);
  // The panel is told where the picture came from as well as its new file name.
  EXPECT_EQ(host.edits[0].second.sourcePath, source);
  EXPECT_EQ(host.edits[0].second.inModuleMaps, 1);
  ASSERT_EQ(Manager().RowCount(), 1);
  EXPECT_EQ(Manager().List()->GetItemText(0, 0), "Floor 1");
  EXPECT_EQ(Manager().List()->GetItemText(0, 2), file);
}

// All cases run on one manager, so accepted pictures stay listed and their names stay taken; the
// accepted cases therefore use different names. The limits are tested on both sides: 63 bytes pass
// and 64 fail for the name, 64 pass and 65 fail for the description.
TEST_F(PictureManagerTest, EditorChecksTheValuesBeforeAnythingChanges) {
  host.AddListed(2, "Floor", "", "0_2_1.JPG");
  const std::string name63(63, 'n');
  const std::string gone = WriteJpeg(sources / "gone.jpg");
  struct Case {
    const char* what;
    std::string name;
    std::string title;
    std::string description;
    std::string file;  // browsed before OK; "" for none
    bool removeFile;   // the file disappears before OK
    std::string message;  // "" when accepted
  };
  const std::vector<Case> cases = {
      {"empty name", "  ", "", "", source, false, "Please input the picture's name!"},
      {"63-byte name", name63, "", "", source, false, ""},
      {"64-byte name", name63 + "x", "", "", source, false,
       "The length of picture's name should not be greater than 63 bytes(wide byte:31)!"},
      {"64-byte title", "T", name63 + "x", "", source, false,
       "The length of title should not be greater than 63 bytes(wide byte:31)!"},
      {"name in other letter case", "FLOOR", "", "", source, false, "This picture's name was used!"},
      {"no picture", "Hall", "", "", "", false, "Please choose a picture!"},
      {"64-byte description", "Hall 2", "", std::string(64, 'd'), source, false, ""},
      {"65-byte description", "Hall 3", "", std::string(65, 'd'), source, false,
       "The description of picture should not be greater than 64 bytes!"},
      {"file deleted after choosing", "Hall 4", "", "", gone, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modal.ClearCalls();
    CPicEditDlg& editor = OpenAdd();
    if (!c.file.empty()) Browse(editor, c.file);
    // Removed only after Browse, which would otherwise be the step that meets the missing file.
    // The editor's OK still lets it through, so the failure comes from the copy.
    if (c.removeFile) fs::remove(c.file);
    editor.SetItemText(CPicEditDlg::kName, c.name);
    editor.SetItemText(CPicEditDlg::kTitle, c.title);
    editor.SetItemText(CPicEditDlg::kDescription, c.description);
    // Taken inside the loop because earlier accepted cases have already added rows; only the
    // difference made by this OK counts.
    const int rowsBefore = Manager().RowCount();
    ClickId(editor, platform::IDOK);
    if (c.message.empty()) {
      // Accepted by the editor; a deleted file then fails its copy in the manager.
      EXPECT_FALSE(editor.isVisible());
      EXPECT_EQ(Manager().RowCount(), rowsBefore + (c.removeFile ? 0 : 1));
      if (c.removeFile) {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error to copy the picture!"});
      }
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
      // A refused editor stays open, and the next case clicks Add again over it. The case without
      // a picture thus also shows that Add starts with no file, since the case before it had
      // chosen one.
      EXPECT_TRUE(editor.isVisible());
      EXPECT_EQ(Manager().RowCount(), rowsBefore);
    }
  }
  // The accepted 63-byte name is stored whole.
  int found = 0;
  for (int row = 0; row < Manager().RowCount(); ++row) {
    // Looked up by name, since the row's position depends on how many earlier cases were accepted.
    // The row's id then leads to the image in the document, so list and document are both checked
    // for the full 63 bytes.
    if (Manager().Row(row)->name != name63) continue;
    ++found;
    EXPECT_EQ(host.document.FindImage(Manager().Row(row)->id)->name.str(), name63);
  }
  EXPECT_EQ(found, 1);
}

// Each name ends in .jpg and each file is small, so Browse takes them all without a message. The
// single box expected per case comes from OK, which is where the content is examined.
TEST_F(PictureManagerTest, OkRefusesAChosenFileThatIsNoPicture) {
  const std::string jpeg = ReadFile(source);
  ASSERT_TRUE(WriteFile(sources / "empty.jpg", ""));
  ASSERT_TRUE(WriteFile(sources / "noise.jpg", std::string(4096, '\x5a')));
  ASSERT_TRUE(WriteFile(sources / "text.jpg", "<html>not a picture</html>\n"));
  // The first 120 bytes of a real JPEG: it begins correctly but is incomplete, so looking at the
  // opening bytes alone would not be enough to refuse it.
  ASSERT_TRUE(WriteFile(sources / "cut.jpg", jpeg.substr(0, 120)));
  // A valid image in another format under a .jpg name: being decodable is not enough, it has to be
  // JPEG.
  ASSERT_TRUE(QImage(QString::fromStdString(source)).save(QString::fromStdString((sources / "png.jpg").string()), "PNG"));
  fs::create_directories(sources / "folder" / "a.jpg");
  fs::create_directories(sources / "fifo");
  // Opening a pipe for reading blocks until a writer appears, so a check that simply opened the
  // path would hang here instead of refusing.
  ASSERT_EQ(::mkfifo((sources / "fifo" / "a.jpg").c_str(), 0600), 0);
  for (const char* name : {"empty.jpg", "noise.jpg", "text.jpg", "cut.jpg", "png.jpg", "folder/a.jpg", "fifo/a.jpg"}) {
    SCOPED_TRACE(name);
    modal.ClearCalls();
    CPicEditDlg& editor = OpenAdd();
    Submit(editor, "Hall", "", (sources / name).string());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The picture file is too big or deleted! Please change another "
                                                   "picture, otherwise you can not use it!"});
    EXPECT_TRUE(editor.isVisible());
    // The refused editor is still open; cancelling it ends the case without adding anything.
    ClickId(editor, platform::IDCANCEL);
  }
  EXPECT_EQ(Manager().RowCount(), 0);
  EXPECT_EQ(Adds(), 0);
  EXPECT_EQ(host.document.images().Count(), 0u);
  EXPECT_TRUE(FilesIn(fileRoot).empty());
  EXPECT_TRUE(FilesIn(OwnMaps()).empty());
}

TEST_F(PictureManagerTest, BrowseTakesOnlyJpegFilesUpTo4MiBWithShortPaths) {
  // The content is only a run of 'x', which is no JPEG. Browse still accepts exact.jpg, so it goes
  // by extension, size and path length and leaves the content to OK.
  const auto sized = [&](const std::string& name, size_t bytes) {
    const fs::path path = sources / name;
    EXPECT_TRUE(WriteFile(path, std::string(bytes, 'x')));
    return path.string();
  };
  // Two folder names of 120 characters push the path over 256 bytes while each stays below the
  // usual 255-byte limit for one name. The assertion below confirms the total, which also depends
  // on the temporary folder.
  std::string longFolder = (sources / std::string(120, 'a') / std::string(120, 'b')).string();
  const std::string longPath = WriteJpeg(fs::path(longFolder) / "plan.jpg");
  ASSERT_GT(longPath.size(), 256u);
  struct Case {
    std::string path;
    std::string message;
  };
  // The last extension decides, in any letter case: plan.jpg.png is refused, and so is a file
  // named just jpg. The size limit is inclusive: 4 * 1024 * 1024 = 4194304 bytes pass and one byte
  // more fails.
  const std::vector<Case> cases = {
      {WriteJpeg(sources / "PLAN.JPEG"), ""},
      {WriteJpeg(sources / "plan.Jpg"), ""},
      {sized("plan.bmp", 100), "Picture format is wrong!"},
      {sized("plan.jpg.png", 100), "Picture format is wrong!"},
      {sized("jpg", 100), "Picture format is wrong!"},
      {sized("exact.jpg", 4194304), ""},
      {sized("over.jpg", 4194305), "Please choose a picture smaller than 4M in size!"},
      {longPath, "The length of file's path should not be greater than 256 bytes!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    modal.ClearCalls();
    CPicEditDlg& editor = OpenAdd();
    Browse(editor, c.path);
    EXPECT_EQ(BoxTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // A refused choice leaves no trace in the editor: no new file is marked and the path stays
    // empty.
    EXPECT_EQ(editor.NewFile(), c.message.empty());
    EXPECT_EQ(editor.GetItemText(CPicEditDlg::kPath), c.message.empty() ? c.path : "");
  }
  // ClearCalls runs at the start of each case, so these are the file dialogs of the last case
  // only.
  const auto files = modal.CallsOf(ui::ModalKind::File);
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.back().text, "JEPG(*.jpeg;*.jpg)|*.jpeg;*.jpg||");
  EXPECT_TRUE(files.back().open);
  // Masked so that only these three flags are required; others may be set as well.
  EXPECT_EQ(files.back().type & (ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_READONLY),
            ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_READONLY);
}

TEST_F(PictureManagerTest, ANewFileNeverReplacesAnotherPicturesFileOrImage) {
  // The document's next id names a picture it holds, and the first file name is taken.
  host.AddListed(1, "Old", "", "0_1_1.JPG");
  ASSERT_EQ(host.document.NextImageId(), 1);
  ASSERT_TRUE(WriteFile(OwnMaps() / "0_2_1.JPG", "another picture"));
  // Id 1 is taken in the document, so the picture gets id 2. The name 0_2_1.JPG then exists on
  // disk, so the running number moves on to 2 and the file becomes 0_2_2.JPG.
  Submit(OpenAdd(), "New", "", source);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(host.document.FindImage(1)->name.str(), "Old");
  ASSERT_NE(host.document.FindImage(2), nullptr);
  EXPECT_EQ(host.document.FindImage(2)->image.str(), "0_2_2.JPG");
  EXPECT_EQ(ReadFile(OwnMaps() / "0_2_1.JPG"), "another picture");
  EXPECT_EQ(ReadFile(OwnMaps() / "0_2_2.JPG"), ReadFile(source));
}

TEST_F(PictureManagerTest, FailedAddsLeaveNoImageRowNorFile) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
    int panelAdds;
  };
  // A plain file used as if it were a folder: nothing can be created below it, whatever rights the
  // test runs with.
  const fs::path blocker = sources / "not-a-folder";
  ASSERT_TRUE(WriteFile(blocker, "x"));
  const std::vector<Case> cases = {
      {"the panel refuses", [&] { Host().refuseAdd = true; }, "Failed to add image!", 1},
      {"the file root cannot take files", [&] { Host().fileRoot = blocker.string() + "/"; },
       "Error to copy the picture!", 0},
      {"no file root", [&] { Host().fileRoot.clear(); }, "Error to copy the picture!", 0},
      {"no document", [&] { Host().hasDocument = false; }, "Failed to add image!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arrange step must follow this call, because the lambdas look up Host() when they run and
    // would otherwise change the host that is about to be dropped.
    FreshHost();
    c.arrange();
    Submit(OpenAdd(), "Floor", "", source);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(Host().document.images().Count(), 0u);
    EXPECT_EQ(Manager().RowCount(), 0);
    // Separates the two kinds of failure: 1 when the panel itself refused, 0 when the add stopped
    // before the panel was asked.
    EXPECT_EQ(Adds(), c.panelAdds);
    EXPECT_TRUE(FilesIn(fileRoot).empty());
    EXPECT_TRUE(FilesIn(OwnMaps()).empty());
  }
}

TEST_F(PictureManagerTest, UploadsToThePictureServerWhenTheUrlIsHttp) {
  PictureServer server;
  // An http address replaces the copy to the file root: the file name is appended to the address
  // for the POST, the file root stays empty, and the control's own maps folder still gets its
  // copy.
  host.uploadUrl = server.Url("/emap/");
  host.mapId = 2;
  Submit(OpenAdd(), "Yard", "Yard plan", source);
  EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();
  const std::string file = "2_1_1.JPG";
  ASSERT_TRUE(server.File("/emap/" + file).has_value());
  EXPECT_EQ(*server.File("/emap/" + file), ReadFile(source));
  const auto requests = server.Requests();
  // Exactly one request: the file is sent once, with no probe before it and no repeat.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].url, host.uploadUrl + file);
  EXPECT_EQ(FilesIn(OwnMaps()), std::vector<std::string>{file});
  EXPECT_TRUE(FilesIn(fileRoot).empty());
  ASSERT_EQ(Manager().RowCount(), 1);
  EXPECT_EQ(Manager().Row(0)->inModuleMaps, 1);
  EXPECT_EQ(Adds(), 1);
}

TEST_F(PictureManagerTest, FailedUploadsWithdrawThePictureBeforeThePanelHearsOfIt) {
  struct Case {
    const char* what;
    bool stall;
    std::string message;
  };
  const Case cases[] = {
      {"unreachable server", false, "Connect service failed!"},
      {"no answer", true, "Wait timeout!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureServer server;
    server.SetStall(c.stall);
    FreshHost();
    // A closed port refuses the connection, while the stalled server can be reached but does not
    // answer. The two cases therefore end in different messages.
    Host().uploadUrl = c.stall ? server.Url("/emap/") : "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/emap/";
    // Called after FreshHost, which dropped the earlier manager; this builds the new one with its
    // 5000 ms wait and shortens it, so the stalled case ends quickly.
    Manager().SetUploadWaitMs(300);
    Submit(OpenAdd(), "Yard", "", source);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(Host().document.images().Count(), 0u);
    // No add call at all, not even a refused one: the upload has to succeed before the panel is
    // told.
    EXPECT_EQ(Adds(), 0);
    EXPECT_EQ(Manager().RowCount(), 0);
    EXPECT_TRUE(FilesIn(OwnMaps()).empty());
  }
}

// Outcomes are delivered by hand before each wait, so they must be kept until WaitUpload asks for
// them. The second argument of the callbacks is the request number: success of 4 does not end the
// wait for 5, which runs out after 50 ms, while failure of 5 does.
TEST_F(PictureManagerTest, AnUploadWaitsForTheOutcomeOfItsOwnRequest) {
  CPicEditDlg& editor = OpenAdd();
  editor.BeginUpload();
  editor.onFileFinished(1, 4);  // a late success of an earlier request
  EXPECT_EQ(editor.WaitUpload(5, 50), CPicEditDlg::UploadOutcome::TimedOut);
  editor.onFileFailed(1, 5, net::kPicFailStatus);
  EXPECT_EQ(editor.WaitUpload(5, 50), CPicEditDlg::UploadOutcome::Failed);
  editor.BeginUpload();
  // A closed connection is reported with request number 0, which matches no particular request,
  // and still has to fail the wait for 6.
  editor.onFileFailed(1, 0, net::kPicFailClosed);
  EXPECT_EQ(editor.WaitUpload(6, 50), CPicEditDlg::UploadOutcome::Failed);
  // Starting a new upload clears the failure recorded just before; otherwise the wait for 7 would
  // report Failed.
  editor.BeginUpload();
  editor.onFileFinished(1, 7);
  EXPECT_EQ(editor.WaitUpload(7, 50), CPicEditDlg::UploadOutcome::Finished);
}

class PictureChangeTest : public PictureManagerTest {
 protected:
  void SetUp() override {
    PictureManagerTest::SetUp();
    // Only the first picture has a real file in the maps folder; 0_6_2.JPG is listed without one.
    WriteJpeg(OwnMaps() / "0_5_1.JPG", 200, 150);
    host.AddListed(5, "Floor", "Ground", "0_5_1.JPG");
    host.AddListed(6, "Hall", "", "0_6_2.JPG");
    // The listed files carry map 0 in their names. With map 3 current, a changed picture gets a
    // name different from its old file.
    host.mapId = 3;
  }
};

TEST_F(PictureChangeTest, ModifyOpensTheRowsPictureAndRenames) {
  CPicEditDlg& editor = OpenModify(0);
  EXPECT_EQ(editor.windowTitle().toStdString(), "Modify Picture");
  EXPECT_EQ(editor.GetItemText(CPicEditDlg::kName), "Floor");
  EXPECT_EQ(editor.GetItemText(CPicEditDlg::kPath), (OwnMaps() / "0_5_1.JPG").string());
  EXPECT_TRUE(editor.HasPreview());
  Submit(editor, "Floor", "Ground level", "");  // the own name passes the name check
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(host.document.FindImage(5)->title.str(), "Ground level");
  EXPECT_EQ(host.document.FindImage(5)->image.str(), "0_5_1.JPG");
  EXPECT_EQ(Manager().List()->GetItemText(0, 1), "Ground level");
  ASSERT_EQ(host.edits.size(), 1u);
  EXPECT_EQ(host.edits[0].first, kPictureModify);

  // The name check ignores letter case and skips only the row being edited, so the name of the
  // other row, Hall, is refused here.
  Submit(OpenModify(0), "HALL", "", "");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This picture's name was used!"});
}

TEST_F(PictureChangeTest, ANewFileGetsTheChangedNameAndTheOldOneStays) {
  Submit(OpenModify(0), "Floor", "Ground", source);
  EXPECT_TRUE(Boxes().empty());
  // A changed picture is named after map id and image id alone, without a running number: map 3
  // and image 5 give 3_5.JPG.
  EXPECT_EQ(host.document.FindImage(5)->image.str(), "3_5.JPG");
  EXPECT_EQ(ReadFile(OwnMaps() / "3_5.JPG"), ReadFile(source));
  EXPECT_TRUE(fs::exists(OwnMaps() / "0_5_1.JPG"));
  EXPECT_EQ(Manager().List()->GetItemText(0, 2), "3_5.JPG");
  EXPECT_EQ(Manager().Row(0)->inModuleMaps, 1);
}

TEST_F(PictureChangeTest, ANewFileIsUploadedAndAFailedUploadKeepsThePictureAsItWas) {
  PictureServer server;
  host.uploadUrl = server.Url("/emap/");
  Submit(OpenModify(0), "Floor", "Ground", source);
  EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();
  ASSERT_TRUE(server.File("/emap/3_5.JPG").has_value());
  EXPECT_EQ(*server.File("/emap/3_5.JPG"), ReadFile(source));
  EXPECT_EQ(host.document.FindImage(5)->image.str(), "3_5.JPG");

  // The next change of the same picture on the same map would write the same file.
  const std::string other = WriteJpeg(sources / "other.jpg", 160, 90);
  // Stalled only now, so the first change has gone through and 3_5.JPG already holds its picture.
  // The failed second change must leave those bytes in place, not merely a file of that name.
  server.SetStall(true);
  Manager().SetUploadWaitMs(300);
  Submit(OpenModify(0), "Floor B", "", other);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Wait timeout!"});
  EXPECT_EQ(ReadFile(OwnMaps() / "3_5.JPG"), ReadFile(source));
  EXPECT_EQ(host.document.FindImage(5)->name.str(), "Floor");
  EXPECT_EQ(Manager().Row(0)->name, "Floor");
  EXPECT_EQ(host.edits.size(), 1u);  // the panel heard only of the first change
  // An exact list, so a leftover staged or backup copy would fail the test too.
  EXPECT_EQ(FilesIn(OwnMaps()), (std::vector<std::string>{"0_5_1.JPG", "3_5.JPG"}));
}

TEST_F(PictureChangeTest, ARefusedChangeLeavesDocumentFilesAndRowAsTheyWere) {
  // The row's file already carries the changed name: a refusal must give it back.
  host.document.FindImage(5)->image = "3_5.JPG";
  // Document and panel list are changed together, and before the manager opens, so that the row is
  // loaded with the name the change will write to.
  host.listed[0].fileName = "3_5.JPG";
  ASSERT_TRUE(WriteFile(OwnMaps() / "3_5.JPG", "earlier picture"));
  host.refuseModify = true;
  CPicEditDlg& editor = OpenModify(0);
  Submit(editor, "Renamed", "", source);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to modify image!"});
  EXPECT_EQ(ReadFile(OwnMaps() / "3_5.JPG"), "earlier picture");
  EXPECT_EQ(host.document.FindImage(5)->name.str(), "Floor");
  EXPECT_EQ(Manager().List()->GetItemText(0, 0), "Floor");
  EXPECT_EQ(FilesIn(OwnMaps()), (std::vector<std::string>{"0_5_1.JPG", "3_5.JPG"}));
}

TEST_F(PictureChangeTest, ChangingARowThatWasRemovedMeanwhileChangesNothing) {
  CPicEditDlg& editor = OpenModify(0);
  modal.QueueMessageBoxAnswer(platform::IDYES);
  // OpenModify left row 0 selected, so this removes the very picture whose editor is still open.
  ClickId(Manager(), CEditPicDlg::kRemove);
  ASSERT_EQ(Manager().RowCount(), 1);
  // Drops the delete question from the record, leaving only what the editor's OK brings up.
  modal.ClearCalls();
  Submit(editor, "Floor", "", "");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to modify image!"});
  // Hall has moved up to row 0. A change applied by the remembered row position would have
  // overwritten it; the editor's picture has to be found again by something else.
  EXPECT_EQ(Manager().List()->GetItemText(0, 0), "Hall");
}

TEST_F(PictureChangeTest, RemoveAsksThenFollowsThePanel) {
  host.usedPictures = {5};
  Manager().List()->SetItemSelected(0, true);
  modal.QueueMessageBoxAnswer(platform::IDNO);
  ClickId(Manager(), CEditPicDlg::kRemove);
  // Answering No ends it before the panel is called.
  EXPECT_TRUE(host.edits.empty());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Are you sure to delete it?");
  EXPECT_EQ(Boxes()[0].caption, "Delete Picture");
  EXPECT_EQ(Boxes()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);

  modal.QueueMessageBoxAnswer(platform::IDYES);
  // The refused call is still recorded in host.edits, which is why the later, successful removal
  // is entry 1 and the total is 2.
  ClickId(Manager(), CEditPicDlg::kRemove);  // a map uses it: the panel refuses
  EXPECT_EQ(Manager().RowCount(), 2);
  EXPECT_NE(host.document.FindImage(5), nullptr);

  Manager().List()->SetItemSelected(1, true);
  modal.QueueMessageBoxAnswer(platform::IDYES);
  ClickId(Manager(), CEditPicDlg::kRemove);
  EXPECT_EQ(Manager().RowCount(), 1);
  EXPECT_EQ(host.document.FindImage(6), nullptr);
  ASSERT_EQ(host.edits.size(), 2u);
  EXPECT_EQ(host.edits[1].first, kPictureRemove);
  EXPECT_EQ(host.edits[1].second.id, 6);
}

TEST_F(PictureChangeTest, OkLetsThePanelRebuildAndHidesTheManager) {
  // Opens the manager before OK; the counts of 1 below cover opening and OK together, so neither
  // the tree nor the view may be rebuilt twice.
  Manager();
  ClickId(Manager(), platform::IDOK);
  EXPECT_EQ(host.treeFills, 1);
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_FALSE(Manager().isVisible());
}

TEST_F(PictureChangeTest, AFileNameThatLeavesTheMapsFolderIsNotOpened) {
  const fs::path outside = controlFolder / "secret.jpg";
  WriteJpeg(outside);
  // The name climbs out of the maps folder with "..". The picture stays listed, but its editor
  // opens with no path and no preview, so a plain OK is refused as if no picture had been chosen.
  host.listed[1].fileName = "../secret.jpg";
  CPicEditDlg& editor = OpenModify(1);
  EXPECT_EQ(editor.GetItemText(CPicEditDlg::kPath), "");
  EXPECT_FALSE(editor.HasPreview());
  editor.SetItemText(CPicEditDlg::kName, "Hall");
  ClickId(editor, platform::IDOK);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please choose a picture!"});
}

TEST_F(PictureManagerTest, MapInformationShowsThePictureAndChecksNameAndTitle) {
  const std::string picture = WriteJpeg(OwnMaps() / "0_4_1.JPG");
  CMapInfoDlg dlg;
  dlg.id = 4;
  dlg.idText = "4";
  dlg.name = "Site";
  dlg.title = "Site plan";
  dlg.folder = OwnMaps().string() + "/";
  dlg.fileName = "0_4_1.JPG";
  dlg.picturePath = picture;
  dlg.inModuleMaps = 1;
  dlg.editable = 1;
  // Queued before DoModal, which blocks until the dialog closes; the driver runs while the dialog
  // is shown and does the user's part.
  modal.QueueDialogDriver([&](QDialog* shown) {
    EXPECT_EQ(shown->windowTitle().toStdString(), "Map Information");
    EXPECT_EQ(dlg.GetItemText(CMapInfoDlg::kPath), picture);
    EXPECT_TRUE(dlg.HasPreview());
    EXPECT_TRUE(dlg.GetDlgItem(CMapInfoDlg::kBrowse)->isHidden());
    EXPECT_TRUE(dlg.GetDlgItem(CMapInfoDlg::kName)->isEnabled());
    SaveShot(*shown, "atlaseditor_map_info");
    // One byte over the limit of 63: OK shows a message and the dialog stays open. The shorter
    // name then closes it, which is why exactly one box is expected afterwards.
    dlg.SetItemText(CMapInfoDlg::kName, std::string(64, 'n'));
    ClickId(dlg, platform::IDOK);
    EXPECT_TRUE(shown->isVisible());
    dlg.SetItemText(CMapInfoDlg::kName, "Site A");
    ClickId(dlg, platform::IDOK);
    return shown->result();
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  // The accepted text is written back to the dialog's field, where the caller reads it after
  // DoModal.
  EXPECT_EQ(dlg.name, "Site A");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "Edit Picture!");

  // Left at its defaults, with editable not set, and initialised without being shown: both text
  // fields must come up disabled.
  CMapInfoDlg readOnly;
  readOnly.InitDialog();
  EXPECT_FALSE(readOnly.GetDlgItem(CMapInfoDlg::kName)->isEnabled());
  EXPECT_FALSE(readOnly.GetDlgItem(CMapInfoDlg::kTitle)->isEnabled());
}

TEST_F(PictureChangeTest, Screenshots) {
  // Listed before Manager() opens, so the row appears in the pictures taken. Apart from the checks
  // inside the helpers, this test only saves images and compares nothing.
  host.AddListed(7, "Parking", "Underground parking", "3_7_4.JPG", 0);
  Manager().List()->SetItemSelected(1, true);
  SaveShot(Manager(), "atlaseditor_picture_manager");
  CPicEditDlg& editor = OpenModify(0);
  SaveShot(editor, "atlaseditor_picture_modify");
  CPicEditDlg& adding = OpenAdd();
  Browse(adding, source);
  adding.SetItemText(CPicEditDlg::kName, "Yard");
  adding.SetItemText(CPicEditDlg::kTitle, "Yard plan");
  SaveShot(adding, "atlaseditor_picture_add");
}

}  // namespace
}  // namespace tavix::atlaseditor::test
