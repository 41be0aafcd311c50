// The GPS page (type 513) over devsim: showing it turns the device's reports on (record
// 636 with keep time and interval), hiding turns them off; a report the host delivers
// shows after one timer step in degrees, minutes and seconds, with the speed scaled; a
// report without a fix keeps the last position; destroying the control takes the
// callback back, and a report for the gone page is dropped.
#include <atomic>
#include <chrono>
#include <thread>

#include "controls/extrapages/model/GpsModel.h"
#include "controls/extrapages/pages/CGpsPage.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/controls/extrapages/CaptureFixture.h"

namespace tavix::extrapages::test {
namespace gps_page_test {
namespace {

using P = CGpsPage;

class GpsPageTest : public CaptureFixture {
 protected:
  // The fixture's device with the get callback watched: what command 501 registered.
  void StartWatched() {
    Start();
    control_->RegisterGetParmBackCall({&Watch, reinterpret_cast<intptr_t>(this)});
  }
  P* OpenGps() { return Open<P>(513, QSize(520, 240)); }
  // The device's report subscription: on, keep time, interval.
  std::vector<uint32_t> Subscription() {
    const std::vector<uint8_t> bytes =
        device_->device().config().Get(636, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    if (bytes.size() != 12) return {};
    return {devproto::ReadU32(&bytes[0]), devproto::ReadU32(&bytes[4]), devproto::ReadU32(&bytes[8])};
  }
  static P::Status Status(double longitude, double latitude, double speed) {
    P::Status s{};
    const int32_t time[6] = {2026, 3, 14, 9, 26, 53};
    std::memcpy(s.bytes, time, sizeof time);
    std::memcpy(s.bytes + 80, &longitude, 8);
    std::memcpy(s.bytes + 88, &latitude, 8);
    std::memcpy(s.bytes + 112, &speed, 8);
    return s;
  }
  // Delivers as the host does: on a thread of its own.
  void Report(const P::Status& status) {
    ASSERT_FALSE(registered_.empty());
    const P::CallbackRecord record = registered_.back();
    ASSERT_NE(record.callback, nullptr);
    std::thread([record, status] { record.callback(7, status, record.user); }).join();
  }

  std::vector<P::CallbackRecord> registered_;
  bool refuseSubscribe_ = false;

 private:
  static int32_t Watch(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                       intptr_t extra2) {
    auto* self = reinterpret_cast<GpsPageTest*>(user);
    if (command == 501 && size == sizeof(P::CallbackRecord)) {
      P::CallbackRecord record;
      std::memcpy(&record, buffer, sizeof record);
      self->registered_.push_back(record);
    }
    if (command == 502 && channel == 1 && self->refuseSubscribe_) return 0;
    return tavix::test::ConfigPageHost::GetCallback()(command, channel, buffer, size, self->device_->user(), extra1,
                                                       extra2);
  }
};

TEST_F(GpsPageTest, ShowingSubscribesAndHidingStops) {
  StartWatched();
  P* page = OpenGps();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_EQ(registered_[0].callback, &P::OnGpsData);
  EXPECT_EQ(registered_[0].user, page->Handle());
  EXPECT_TRUE(page->Subscribed());
  EXPECT_EQ(Subscription(), (std::vector<uint32_t>{1, 2147483647u, 1}));
  page->hide();
  EXPECT_FALSE(page->Subscribed());
  EXPECT_EQ(Subscription(), (std::vector<uint32_t>{0, 0, 0}));
}

TEST_F(GpsPageTest, AReportShowsAfterOneTickAndANoFixReportKeepsThePosition) {
  StartWatched();
  P* page = OpenGps();
  ASSERT_NE(page, nullptr);
  Report(Status(300500000.0, 120500000.0, 10000.0));
  EXPECT_EQ(page->GetItemText(P::kLatitude), "");
  page->OnTimer();
  EXPECT_EQ(page->GetItemText(P::kLatitude), "30\xC2\xB0" "30\xE2\x80\xB2" "0\xE2\x80\xB3");
  EXPECT_EQ(page->GetItemText(P::kLongitude), "120\xC2\xB0" "30\xE2\x80\xB2" "0\xE2\x80\xB3");
  EXPECT_EQ(page->GetItemText(P::kSpeed), "15.82");
  EXPECT_EQ(page->GetItemText(P::kTime), "2026/3/14 9:26:53 ");
  Png(page, "gps-page");
  // No fix (whole-number parts 0): the time moves on, the position stays.
  P::Status none = Status(0.5, 0.5, 99.0);
  const int32_t later = 54;
  std::memcpy(none.bytes + 20, &later, 4);
  Report(none);
  page->OnTimer();
  EXPECT_EQ(page->GetItemText(P::kSpeed), "15.82");
  EXPECT_EQ(page->GetItemText(P::kTime), "2026/3/14 9:26:54 ");
  // West of Greenwich: each part with its minus sign.
  Report(Status(149500000.0, 120500000.0, 0.0));
  page->OnTimer();
  EXPECT_EQ(page->GetItemText(P::kLongitude), "-30\xC2\xB0-30\xE2\x80\xB2" "0\xE2\x80\xB3");
}

TEST_F(GpsPageTest, ARefusedSubscriptionSaysSoAndHidingSendsNoStop) {
  StartWatched();
  refuseSubscribe_ = true;
  P* page = OpenGps();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Fail to subscribe GPS"});
  EXPECT_FALSE(page->Subscribed());
  device_->ClearCalls();
  page->hide();
  EXPECT_EQ(Reads(502), 0u);
}

// The whole road: devsim reports while its record 636 is on, the host's library hands
// the status to the page's callback, the page's timer shows it.
TEST_F(GpsPageTest, ThePageFollowsTheDevicesReportedPosition) {
  Start();
  const P::Status status = Status(300500000.0, 120500000.0, 10000.0);
  ASSERT_TRUE(device_->device().SetGpsStatus(std::vector<uint8_t>(status.bytes, status.bytes + sizeof status.bytes)));
  P* page = OpenGps();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Subscribed());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (page->GetItemText(P::kSpeed).empty() && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    page->OnTimer();
  }
  EXPECT_EQ(page->GetItemText(P::kSpeed), "15.82");
  EXPECT_EQ(page->GetItemText(P::kLatitude), "30\xC2\xB0" "30\xE2\x80\xB2" "0\xE2\x80\xB3");
  page->hide();
}

// The page used to stay registered: the host called a destroyed page. Now destruction
// takes the callback back, and a report naming the gone page's handle finds nothing.
TEST_F(GpsPageTest, DestroyingTheControlUnregistersAndALaterReportIsDropped) {
  StartWatched();
  P* page = OpenGps();
  ASSERT_NE(page, nullptr);
  const int32_t handle = page->Handle();
  const P::CallbackRecord old = registered_.back();
  delete control_;
  control_ = nullptr;
  ASSERT_EQ(registered_.size(), 2u);
  EXPECT_EQ(registered_.back().callback, nullptr);
  EXPECT_EQ(registered_.back().user, 0);
  EXPECT_FALSE(gps::Collect(handle).has_value());
  std::thread([old] { old.callback(7, Status(300500000.0, 120500000.0, 1.0), old.user); }).join();
  EXPECT_FALSE(gps::Collect(handle).has_value());
  EXPECT_FALSE(gps::Deliver(handle, Status(1e8, 1e8, 1).bytes));
}

}  // namespace
}  // namespace gps_page_test
}  // namespace tavix::extrapages::test
