// Controls made by class id: a registered creator gives a handle whose calls, properties
// and events pass through; an unregistered class gives none, logged once, and the host's
// "not installed" area in the current language.
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ControlFactory.h"

namespace tavix::ui {
namespace {

// Drives the class-id registry and the control handle with a small fake control. Each test goes
// through CreateControlByClassId or NotInstalledArea and checks what comes back, while the fixture
// records the log lines written meanwhile. The registry, the log sink and the language object are
// shared by the whole process, so the fixture's destructor has to put them back before the next
// test starts.
constexpr const char* kClass = "{ABCDEF01-2222-3333-4444-5555555555AA}";

// Doubles its integer argument (method 1); property 2 holds a text; nothing else exists.
class DoublingControl : public ControlHandle {
 public:
  // The Qt parent owns the widget; this class never deletes it. A widget therefore outlives its
  // handle and goes when the parent does.
  explicit DoublingControl(QWidget* parent) : widget_(new QWidget(parent)) {}
  QWidget* Widget() const override { return widget_; }
  bool Call(int id, const ControlArgs& args, ControlValue* result) override {
    // The size is checked before args[0] is read, so an empty list is refused without touching it.
    // *result is written only after all three checks pass.
    if (id != 1 || args.size() != 1 || !std::holds_alternative<int64_t>(args[0])) return false;
    *result = ControlInt(args[0]) * 2;
    return true;
  }
  bool SetProperty(int id, const ControlValue& value) override {
    if (id != 2) return false;
    text_ = ControlText(value);
    return true;
  }
  bool GetProperty(int id, ControlValue* value) override {
    if (id != 2) return false;
    *value = text_;
    return true;
  }

 private:
  QWidget* widget_;
  std::string text_;
};

class ControlFactoryTest : public ::testing::Test {
 protected:
  ControlFactoryTest() {
    // The sink captures this, so it must be taken out again before lines is destroyed. The
    // destructor body does that, as members are destroyed after it.
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~ControlFactoryTest() override {
    platform::SetLogSink(std::move(previous_));
    UnregisterControlClass(kClass);
    CInitLanguage::GetInstance()->SetLanguageFile("");
  }
  size_t Mentions(const std::string& text) const {
    size_t n = 0;
    // Counts lines, not occurrences: a line holding the text twice still adds 1.
    for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  std::vector<std::string> lines;
  QWidget parent;

 private:
  platform::LogSink previous_;
};

TEST_F(ControlFactoryTest, AnUnregisteredClassGivesNoControlAndIsLoggedOnce) {
  EXPECT_EQ(CreateControlByClassId(kClass, &parent), nullptr);
  EXPECT_EQ(CreateControlByClassId(kClass, &parent), nullptr);
  // Searched without braces, so the match does not depend on whether the log writes them.
  EXPECT_EQ(Mentions("ABCDEF01-2222-3333-4444-5555555555AA"), 1u);
  // A creator that makes nothing counts as missing too.
  ASSERT_TRUE(RegisterControlClass(kClass, [](QWidget*) { return std::unique_ptr<ControlHandle>(); }));
  EXPECT_EQ(CreateControlByClassId(kClass, &parent), nullptr);
  // The failure after the registration is logged anew, raising the count from 1 to 2.
  EXPECT_EQ(Mentions("ABCDEF01-2222-3333-4444-5555555555AA"), 2u);
  EXPECT_FALSE(RegisterControlClass("", [](QWidget* p) { return std::make_unique<DoublingControl>(p); }));
  EXPECT_FALSE(RegisterControlClass("{}", [](QWidget* p) { return std::make_unique<DoublingControl>(p); }));
}

TEST_F(ControlFactoryTest, ARegisteredClassIsFoundWithOrWithoutBracesInAnyCase) {
  ASSERT_TRUE(RegisterControlClass("ABCDEF01-2222-3333-4444-5555555555AA",
                                   [](QWidget* p) { return std::make_unique<DoublingControl>(p); }));
  // Registered without braces above, yet found with them, in lower case and in mixed case.
  for (const char* id : {kClass, "abcdef01-2222-3333-4444-5555555555aa", "{AbcDef01-2222-3333-4444-5555555555aA}"}) {
    std::unique_ptr<ControlHandle> control = CreateControlByClassId(id, &parent);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_EQ(control->Widget()->parentWidget(), &parent);
  }
  EXPECT_TRUE(IsControlClassRegistered("{ABCDEF01-2222-3333-4444-5555555555AA}"));
  EXPECT_TRUE(UnregisterControlClass(kClass));
  // The first call already removed the entry, so a second one finds nothing and returns false.
  EXPECT_FALSE(UnregisterControlClass(kClass));
  EXPECT_EQ(CreateControlByClassId(kClass, &parent), nullptr);
}

TEST_F(ControlFactoryTest, CallsPropertiesAndEventsPassThroughTheHandle) {
  ASSERT_TRUE(RegisterControlClass(kClass, [](QWidget* p) { return std::make_unique<DoublingControl>(p); }));
  std::unique_ptr<ControlHandle> control = CreateControlByClassId(kClass, &parent);
  ASSERT_NE(control, nullptr);
  ControlValue result;
  ASSERT_TRUE(control->Call(1, {int64_t{21}}, &result));
  EXPECT_EQ(ControlInt(result), 42);
  // A missing method or a wrong argument fails and leaves the result alone.
  result = int64_t{7};
  EXPECT_FALSE(control->Call(3, {}, &result));
  EXPECT_FALSE(control->Call(1, {std::string("21")}, &result));
  EXPECT_EQ(ControlInt(result), 7);
  ASSERT_TRUE(control->SetProperty(2, std::string("/maps")));
  ControlValue text;
  ASSERT_TRUE(control->GetProperty(2, &text));
  EXPECT_EQ(ControlText(text), "/maps");
  // The value holds a text, so ControlInt hands back the caller's fallback, -5.
  EXPECT_EQ(ControlInt(text, -5), -5);

  std::vector<std::pair<int, ControlArgs>> events;
  control->FireEvent(3, {int64_t{1}});  // no sink yet: dropped
  // The arguments arrive by reference and are copied into events, so they can still be checked
  // after FireEvent returns.
  control->SetEventSink([&](int id, const ControlArgs& args) { events.emplace_back(id, args); });
  control->FireEvent(9, {int64_t{1}, std::string("1001A0")});
  // One event, not two: setting a sink does not deliver the earlier event 3 late.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, 9);
  EXPECT_EQ(ControlText(events[0].second[1]), "1001A0");
}

TEST_F(ControlFactoryTest, TheNotInstalledAreaSpeaksTheCurrentLanguage) {
  const auto dir = test::MakeTempDir("lang");
  ASSERT_TRUE(test::WriteFile(dir / "Test.lng", "[String]\nControl not installed=Steuerelement fehlt\n"));
  CInitLanguage::GetInstance()->SetLanguageFile((dir / "Test.lng").string());
  // The cast gives null for anything but a QLabel, hence the assertion before area is used.
  auto* area = qobject_cast<QLabel*>(NotInstalledArea(&parent));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->parentWidget(), &parent);
  EXPECT_EQ(area->text().toStdString(), "Steuerelement fehlt");
}

}  // namespace
}  // namespace tavix::ui
