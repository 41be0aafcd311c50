// What the network page stores of a port edit on Save: a port is stored, a text that is no
// port (empty, not a number, outside 0..65535) keeps the port the device sent, without a
// message, and the other fields are stored all the same.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>

#include <cstring>

#include "controls/paramdesk/pages/CNetworkPage.h"
#include "sdk/devproto/NetworkLayouts.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"

namespace tavix::paramdesk::test {
namespace unreadable_port_test {
namespace {

namespace net = devproto::net;

class UnreadablePortTest : public HostValueControlTest {
 protected:
  CNetworkPage* OpenNetworkPage() {
    ctrl_->UpdateTreeview(0, 0);
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(ctrl_->Tree()); *it; ++it)
      if (CTreeView::TypeOf(*it) == 15) node = *it;
    if (!node) return nullptr;
    ctrl_->Tree()->setCurrentItem(node);
    auto* page = dynamic_cast<CNetworkPage*>(ctrl_->Pages().Existing(15));
    if (!page || !tavix::test::Await([&] { return page->Loads() > 0 && page->isVisible(); })) return nullptr;
    return page;
  }
  net::NetworkConfigRecord Network() {
    net::NetworkConfigRecord r{};
    const auto bytes = device_->device().config().Get(net::kNetworkConfig, devproto::kDeviceWide);
    EXPECT_TRUE(bytes && bytes->size() == sizeof r);
    if (bytes && bytes->size() == sizeof r) std::memcpy(&r, bytes->data(), sizeof r);
    return r;
  }
};

TEST_F(UnreadablePortTest, APortIsStoredAndATextThatIsNoPortKeepsTheDevicesPort) {
  struct Case {
    const char* text;
    int stored;  // -1: the port the device sent
  };
  const Case cases[] = {
      {"8443", 8443}, {"0", 0}, {"65535", 65535}, {"", -1}, {"65536", -1}, {"-1", -1}, {"84x", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("HTTPS port \"") + c.text + "\"");
    devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
    profile.netInterfaces = 1;
    Start(profile);
    if (HasFatalFailure()) return;
    const net::NetPorts sent = Network().ports;
    CNetworkPage* page = OpenNetworkPage();
    ASSERT_NE(page, nullptr);
    page->Item<QLineEdit>(CNetworkPage::kHttpsPort)->setText(QString::fromUtf8(c.text));
    const uint16_t ssl = sent.ssl == 1000 ? 1001 : 1000;
    page->Item<QLineEdit>(CNetworkPage::kSslPort)->setText(QString::number(ssl));
    const size_t boxes = modal_.CallsOf(ui::ModalKind::MessageBox).size();
    page->Item<QAbstractButton>(CNetworkPage::kSave)->click();
    EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), boxes);
    const net::NetPorts saved = Network().ports;
    EXPECT_EQ(saved.https, c.stored < 0 ? sent.https : c.stored);
    EXPECT_EQ(saved.ssl, ssl);
    EXPECT_EQ(saved.tcp, sent.tcp);
    TearDown();
  }
}

}  // namespace
}  // namespace unreadable_port_test
}  // namespace tavix::paramdesk::test
