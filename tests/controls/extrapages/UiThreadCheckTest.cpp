// The extended pages control's dispatch members are UI-thread only: a call from another
// thread stops the test build at once, naming the member and the file and line of the check.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"

namespace tavix::extrapages {
namespace {

TEST(ExtrapagesUiThreadCheckTest, ADispatchMemberOffTheUiThreadAborts) {
#if TAVIX_THREAD_CHECKS
  // Worker threads are running: the child starts the program afresh instead of forking them
  // (a fork copies locks other threads hold, and the child can wait on them for ever).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QWidget window;
  auto* control = new CExtrapagesCtrl(&window);
  control->SetExParam(3);  // the UI thread calls as before
  EXPECT_EQ(control->ExParam(), 3);
  const std::vector<std::pair<std::string, std::function<void()>>> members = {
      {"SetExParam", [control] { control->SetExParam(4); }},
      {"GetWndInterDlg", [control] { control->GetWndInterDlg(1, 0); }},
      {"RegisterGetParmBackCall", [control] { control->RegisterGetParmBackCall({}); }},
  };
  for (const auto& [name, call] : members) {
    EXPECT_DEATH(
        {
          std::thread caller(call);
          caller.join();
        },
        "CExtrapagesCtrl\\.cpp:[0-9]+: " + name + " called off the UI thread");
  }
  EXPECT_EQ(control->ExParam(), 3);
#else
  GTEST_SKIP() << "built without the UI-thread checks";
#endif
}

}  // namespace
}  // namespace tavix::extrapages
