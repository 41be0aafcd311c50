// The configuration control's dispatch members are UI-thread only: a call from another
// thread stops the test build at once, naming the member and the file and line of the check.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/paramdesk/CParamdeskCtrl.h"

namespace tavix::paramdesk {
namespace {

TEST(ParamdeskUiThreadCheckTest, ADispatchMemberOffTheUiThreadAborts) {
#if TAVIX_THREAD_CHECKS
  // Worker threads are running: the child starts the program afresh instead of forking them
  // (a fork copies locks other threads hold, and the child can wait on them for ever).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QWidget window;
  auto* control = new CParamdeskCtrl(&window);
  EXPECT_EQ(control->SetConfigControlLimit("admin"), 1);  // the UI thread calls as before
  const std::vector<std::pair<std::string, std::function<void()>>> members = {
      {"SetConfigControlLimit", [control] { control->SetConfigControlLimit("guest"); }},
      {"UpdateTreeview", [control] { control->UpdateTreeview(0, 0); }},
      {"DeleteDvrData", [control] { control->DeleteDvrData(); }},
  };
  for (const auto& [name, call] : members) {
    EXPECT_DEATH(
        {
          std::thread caller(call);
          caller.join();
        },
        "CParamdeskCtrl\\.cpp:[0-9]+: " + name + " called off the UI thread");
  }
  EXPECT_EQ(control->UserName(), "admin");
#else
  GTEST_SKIP() << "built without the UI-thread checks";
#endif
}

}  // namespace
}  // namespace tavix::paramdesk
