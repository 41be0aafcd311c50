// The page factory: every row of its table but the placeholder type's is made by the
// control's makers as a page of the row's own class and dialog; a row no maker makes is a
// failure, logged, and leaves no page behind.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/paramdesk/CPageFactory.h"
#include "platform/Log.h"
#include "tests/controls/paramdesk/ParamdeskFixture.h"

namespace tavix::paramdesk::test {
namespace page_factory_test {
namespace {

TEST_F(ParamdeskTest, EveryFactoryRowIsMadeAsAPageOfItsOwnClass) {
  int rows = 0;
  for (int type = 0; type <= 44; ++type) {
    const PageRow* row = CPageFactory::Row(type);
    if (!row || std::string(row->className) == "CPlaceholderPage") continue;
    SCOPED_TRACE(row->className);
    ++rows;
    CParamPage* page = ctrl_->Pages().Page(type);
    ASSERT_NE(page, nullptr) << "no maker makes type " << type;
    EXPECT_NE(std::string(typeid(*page).name()).find(row->className), std::string::npos) << typeid(*page).name();
    EXPECT_EQ(page->DialogId(), row->dialogId);
    EXPECT_EQ(page->objectName().toStdString(), row->className);
  }
  EXPECT_GE(rows, 35);
}

TEST(PageFactoryTest, ARowNoMakerMakesIsALoggedFailureWithoutAPage) {
  std::vector<std::string> errors;
  platform::LogSink previous = platform::SetLogSink([&errors](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Error) errors.push_back(line);
  });
  QWidget parent;
  CPageFactory factory(&parent);
  factory.SetMaker([](const PageRow&, QWidget*) -> CParamPage* { return nullptr; });
  EXPECT_EQ(factory.Page(20), nullptr);
  EXPECT_EQ(factory.Page(20), nullptr);
  EXPECT_EQ(factory.Count(), 0);
  EXPECT_EQ(factory.Existing(20), nullptr);
  platform::SetLogSink(std::move(previous));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("no page is made for CNtpPage"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace page_factory_test
}  // namespace tavix::paramdesk::test
