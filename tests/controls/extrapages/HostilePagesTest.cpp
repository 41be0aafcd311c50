// Every page of the type table against a hostile devsim: each binary record the page reads
// is answered empty, one byte short, half or four bytes long, or refused (texts: empty, cut,
// refused); a Save then sends nothing the device did not send. And every save a page
// makes, refused by the device: the page shows the failure and keeps the operator's edit.
#include <QAbstractButton>
#include <QCheckBox>

#include <set>

#include "controls/extrapages/model/PageTypes.h"
#include "platform/Clock.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/controls/extrapages/CaptureFixture.h"
#include "tests/support/PageDriving.h"

namespace tavix::extrapages::test {
namespace hostile_pages_test {
namespace {

using Shape = devsim::ConfigStore::ReadShape;
using Key = std::pair<uint16_t, int>;

class HostilePagesTest : public ClockedCaptureFixture {
 protected:
  devsim::ConfigStore& Store() { return device_->device().config(); }

  // The page of the type, read afresh as a show does.
  CInterPageDlg* Load(int type) {
    if (control_->GetWndInterDlg(type, 0) == 0) return nullptr;
    auto* page = control_->Page(type);
    if (!page) return nullptr;
    page->hide();
    QApplication::processEvents();
    page->PageMessage(0, 0);
    QApplication::processEvents();
    return page;
  }
  // Presses every enabled button whose caption says Save, and lets a save's wait pass.
  int PressSaves(CInterPageDlg& page) {
    const int pressed = tavix::test::PressSaveButtons(page, true);
    tavix::test::PassSaveWait(clock_, page);
    return pressed;
  }
  std::vector<uint8_t> DeviceBytes(const std::map<Key, std::vector<uint8_t>>& held, const Key& key) {
    if (auto it = held.find(key); it != held.end()) return it->second;
    return devsim::DefaultRecord(key.first, key.second, Profile()).value_or(std::vector<uint8_t>{});
  }
  std::set<uint16_t> ReadKeys() { return tavix::test::ReadStoreKeys(*device_); }
  size_t FailureBoxes() const {
    size_t n = 0;
    for (const std::string& text : Boxes()) n += text.find("fail") != std::string::npos;
    return n;
  }
};

TEST_F(HostilePagesTest, APageWhoseReadWasHostileSendsNothingTheDeviceDidNotSend) {
  Start();
  ASSERT_FALSE(HasFatalFailure());
  size_t cases = 0;
  for (const PageType& row : PageTypes()) {
    SCOPED_TRACE("page type " + std::to_string(row.type));
    device_->ClearCalls();
    CInterPageDlg* page = Load(row.type);
    ASSERT_NE(page, nullptr);
    const std::set<uint16_t> reads = ReadKeys();
    auto before = Store().Records();
    Store().ClearWriteLog();
    PressSaves(*page);
    // What a Save of what was read changes: the page's own rule.
    const std::set<Key> own =
        tavix::test::ChangedRecords(Store().WriteLog(), [&](const Key& key) { return DeviceBytes(before, key); });
    for (uint16_t key : reads) {
      const bool text = devsim::ConfigStore::IsTextCommand(key);
      std::vector<std::pair<const char*, Shape>> shapes = {{"empty", Shape::Empty}};
      // The platform access records (extended 190) have the size the device gives them
      // (texts written at their length): a shorter answer is theirs to give, the listed
      // exception; empty, longer and refused answers are not.
      const bool platform = key == devproto::extended::kCommandBase + 190;
      if (!text && !platform) shapes.push_back({"one byte short", Shape::OneShort});
      if (text || !platform) shapes.push_back({"half", Shape::Half});
      if (!text) shapes.push_back({"four bytes long", Shape::FourLonger});
      shapes.push_back({"refused", Shape::Whole});
      for (const auto& [what, shape] : shapes) {
        SCOPED_TRACE(std::to_string(key) + " " + what);
        ++cases;
        tavix::test::HostileReads(Store(), key, shape);
        page = Load(row.type);
        ASSERT_NE(page, nullptr);
        before = Store().Records();
        Store().ClearWriteLog();
        PressSaves(*page);
        tavix::test::WholeReads(Store(), key);
        tavix::test::ExpectHeldRecordsSentBack(
            Store().WriteLog(), key, own, [&](const Key& written) { return DeviceBytes(before, written); },
            [](const auto&) { return false; });
      }
    }
  }
  EXPECT_GT(cases, 100u);
}

TEST_F(HostilePagesTest, EverySaveRefusedShowsTheFailure) {
  Start();
  ASSERT_FALSE(HasFatalFailure());
  size_t cases = 0;
  for (const PageType& row : PageTypes()) {
    SCOPED_TRACE("page type " + std::to_string(row.type));
    tavix::test::RefuseEachSave(
        Store(), modal_, [&] { return Load(row.type); }, [&](CInterPageDlg& page) { return PressSaves(page); },
        [&] { EXPECT_GT(FailureBoxes(), 0u) << "the refusal is shown"; }, cases);
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_GT(cases, 10u);
}

}  // namespace
}  // namespace hostile_pages_test
}  // namespace tavix::extrapages::test
