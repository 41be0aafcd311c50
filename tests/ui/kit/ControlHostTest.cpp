// The base of the hosts' control wrappers: the control made once and tagged, its calls
// with the caller's failure value, its events, and the "not installed" area or nothing
// in its place when the class is missing.
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ui/kit/ControlHost.h"

namespace tavix::ui {
namespace control_host_test {
namespace {

constexpr const char* kClass = "{ABCDEF01-2222-3333-4444-5555555555BB}";
constexpr int kControlId = 1234;

// Method 1 answers 7, method 2 answers nothing; every other method is refused.
class SevenControl : public ControlHandle {
 public:
  explicit SevenControl(QWidget* parent) : widget_(new QWidget(parent)) {}
  QWidget* Widget() const override { return widget_; }
  bool Call(int id, const ControlArgs&, ControlValue* result) override {
    if (id == 1) *result = int64_t{7};
    return id == 1 || id == 2;
  }
  bool SetProperty(int, const ControlValue&) override { return false; }
  bool GetProperty(int, ControlValue*) override { return false; }

 private:
  QWidget* widget_;
};

class TestHost : public ControlHost {
 public:
  TestHost() : ControlHost(kClass) {}
  using ControlHost::CreateControl;
  using ControlHost::Handle;
  using ControlHost::Invoke;
  std::vector<std::pair<int, size_t>> events;  // dispatch id, argument count

 protected:
  void OnEvent(int dispatchId, const ControlArgs& args) override { events.emplace_back(dispatchId, args.size()); }
};

class ControlHostTest : public ::testing::Test {
 protected:
  ~ControlHostTest() override { UnregisterControlClass(kClass); }
  static void Register() {
    RegisterControlClass(kClass, [](QWidget* parent) { return std::make_unique<SevenControl>(parent); });
  }
  QWidget parent;
};

TEST_F(ControlHostTest, AnInstalledControlIsMadeOnceTaggedCalledAndHeard) {
  Register();
  for (const bool standIn : {true, false}) {
    TestHost host;
    QWidget* made = host.CreateControl(&parent, kControlId, standIn);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(host.Installed());
    EXPECT_EQ(host.Widget(), made);
    EXPECT_EQ(made->parentWidget(), &parent);
    EXPECT_EQ(made->property("tavixControlId").toInt(), kControlId);
    EXPECT_EQ(host.CreateControl(&parent, kControlId, standIn), made);
    EXPECT_EQ(host.Invoke(1, {}, -1), 7);
    EXPECT_EQ(host.Invoke(2, {}, -1), -1);  // no result
    EXPECT_EQ(host.Invoke(3, {}, -5), -5);  // refused
    host.Handle()->FireEvent(9, {int64_t{1}, std::string("x")});
    EXPECT_EQ(host.events, (std::vector<std::pair<int, size_t>>{{9, 2}}));
  }
}

TEST_F(ControlHostTest, AMissingControlGivesTheStandInOrNothingAndNoCall) {
  TestHost withStandIn;
  QWidget* area = withStandIn.CreateControl(&parent, kControlId, true);
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(withStandIn.Installed());
  EXPECT_EQ(area->property("tavixControlId").toInt(), kControlId);
  EXPECT_EQ(withStandIn.Invoke(1, {}, -1), -1);
  Register();
  EXPECT_EQ(withStandIn.CreateControl(&parent, kControlId, true), area);  // the area stays
  EXPECT_FALSE(withStandIn.Installed());

  UnregisterControlClass(kClass);
  TestHost without;
  EXPECT_EQ(without.CreateControl(&parent, kControlId, false), nullptr);
  EXPECT_EQ(without.Widget(), nullptr);
  EXPECT_EQ(without.Invoke(1, {}, 0), 0);
  Register();
  ASSERT_NE(without.CreateControl(&parent, kControlId, false), nullptr);  // tried again
  EXPECT_TRUE(without.Installed());
  EXPECT_EQ(without.Invoke(1, {}, 0), 7);
}

}  // namespace
}  // namespace control_host_test
}  // namespace tavix::ui
