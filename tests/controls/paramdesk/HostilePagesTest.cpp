// Every page of the factory against a hostile devsim: each binary record the page reads is
// answered empty, one byte short, half or four bytes long, or refused (texts: empty, cut,
// refused); a Save then sends nothing the device did not send. And every save a page
// makes, refused by the device: the page shows a failure and no restart notice, and keeps
// the operator's edit.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/paramdesk/CPageFactory.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/Await.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace hostile_pages_test {
namespace {

using Shape = devsim::ConfigStore::ReadShape;
using Key = std::pair<uint16_t, int>;

devsim::DeviceProfile Device() {
  devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
  p.channels = 8;
  p.deviceType = 5;
  p.protocolLevel = 5;
  p.functionEntries[11] = 2;  // spot outputs
  return p;
}

class HostilePagesTest : public HostValueControlTest {
 protected:
  void StartPages() {
    Start(Device(), {{"CfgFunction/FUNC_Save_Notice", "1"}, {"CfgFunction/FUNC_Show_Upnp", "1"}});
  }
  devsim::ConfigStore& Store() { return device_->device().config(); }

  // The page of the type, loaded afresh from the device (the cache dropped first).
  CParamPage* Load(int type) {
    CParamPage* page = ctrl_->Pages().Page(type);
    if (!page) return nullptr;
    ctrl_->Manager()->DropAll();
    const int loads = page->Loads();
    page->PostPageMessage(0, 0);
    if (!tavix::test::Await([&] { return page->Loads() > loads; }, 10000)) return nullptr;
    QApplication::processEvents();
    return page;
  }
  // Presses every enabled button of the page whose caption says Save.
  static int PressSaves(CParamPage& page) { return tavix::test::PressSaveButtons(page, false); }
  // The device's bytes of a record before a save: held, or its default.
  std::vector<uint8_t> DeviceBytes(const std::map<Key, std::vector<uint8_t>>& held, const Key& key) {
    if (auto it = held.find(key); it != held.end()) return it->second;
    return devsim::DefaultRecord(key.first, key.second, profile_).value_or(std::vector<uint8_t>{});
  }
  // The store keys of the page's reads during its last load.
  std::set<uint16_t> ReadKeys() { return tavix::test::ReadStoreKeys(*device_); }
  // Keys a Save of what was read changes (a page's own rule, such as a cleared block).
  std::set<Key> Changed(const std::map<Key, std::vector<uint8_t>>& before) {
    return tavix::test::ChangedRecords(Store().WriteLog(), [&](const Key& key) { return DeviceBytes(before, key); });
  }
  size_t Boxes(const std::string& part) const {
    size_t n = 0;
    for (const ui::ModalCall& call : modal_.CallsOf(ui::ModalKind::MessageBox))
      n += call.text.find(part) != std::string::npos || call.caption.find(part) != std::string::npos;
    return n;
  }

  static std::vector<int> PageTypes() {
    std::vector<int> types;
    for (int type = 0; type < 45; ++type) {
      const PageRow* row = CPageFactory::Row(type);
      if (row && std::string(row->className) != "CPlaceholderPage") types.push_back(type);
    }
    return types;
  }
};

TEST_F(HostilePagesTest, APageWhoseReadWasHostileSendsNothingTheDeviceDidNotSend) {
  StartPages();
  ASSERT_FALSE(HasFatalFailure());
  size_t cases = 0;
  for (int type : PageTypes()) {
    SCOPED_TRACE("page type " + std::to_string(type));
    device_->ClearCalls();
    CParamPage* page = Load(type);
    ASSERT_NE(page, nullptr);
    const std::set<uint16_t> reads = ReadKeys();
    // What a Save of what was read changes: the page's own rule, allowed below.
    auto before = Store().Records();
    Store().ClearWriteLog();
    PressSaves(*page);
    const std::set<Key> own = Changed(before);
    for (uint16_t key : reads) {
      const bool text = devsim::ConfigStore::IsTextCommand(key);
      std::vector<std::pair<const char*, Shape>> shapes = {{"empty", Shape::Empty}, {"half", Shape::Half}};
      if (!text) {
        shapes.push_back({"one byte short", Shape::OneShort});
        // Command 3's size follows the device: a longer answer is its listed exception.
        if (key != 3) shapes.push_back({"four bytes long", Shape::FourLonger});
      }
      shapes.push_back({"refused", Shape::Whole});
      for (const auto& [what, shape] : shapes) {
        SCOPED_TRACE(std::to_string(key) + " " + what);
        ++cases;
        tavix::test::HostileReads(Store(), key, shape);
        device_->ClearCalls();
        page = Load(type);
        ASSERT_NE(page, nullptr);
        before = Store().Records();
        Store().ClearWriteLog();
        modal_.ClearCalls();
        PressSaves(*page);
        tavix::test::WholeReads(Store(), key);
        // The record not read whole is never sent but as the device holds it; every other
        // record goes back as read, or as the page's own rule changes it.
        // Known apart: the abnormity page (42) sends the network-error record (63) with its
        // linkage as the form holds it when that event is the one shown (a round-trip
        // matter of the page, not of a hostile read).
        tavix::test::ExpectHeldRecordsSentBack(
            Store().WriteLog(), key, own, [&](const Key& written) { return DeviceBytes(before, written); },
            [&](const auto& write) { return type == 42 && write.command == 63 && key != 63; });
      }
    }
  }
  EXPECT_GT(cases, 100u);
}

TEST_F(HostilePagesTest, EverySaveRefusedShowsAFailureAndNoRestartNotice) {
  StartPages();
  ASSERT_FALSE(HasFatalFailure());
  size_t cases = 0;
  for (int type : PageTypes()) {
    SCOPED_TRACE("page type " + std::to_string(type));
    tavix::test::RefuseEachSave(
        Store(), modal_, [&] { return Load(type); }, [](CParamPage& page) { return PressSaves(page); },
        [&] {
          EXPECT_GT(Boxes("Operation failed!") + Boxes("Error"), 0u) << "the refusal is shown";
          EXPECT_EQ(Boxes("restart"), 0u) << "no restart notice after a refused save";
        },
        cases);
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_GT(cases, 10u);
}

}  // namespace
}  // namespace hostile_pages_test
}  // namespace tavix::paramdesk::test
