// The configuration host's dispatch members are UI-thread only: a call from another thread
// stops the test build at once, naming the member and the file and line of the check.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/optionhost/COptionHostCtrl.h"

namespace tavix::optionhost {
namespace {

TEST(OptionHostUiThreadCheckTest, ADispatchMemberOffTheUiThreadAborts) {
#if TAVIX_THREAD_CHECKS
  // Worker threads are running: the child starts the program afresh instead of forking them
  // (a fork copies locks other threads hold, and the child can wait on them for ever).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QWidget window;
  auto* control = new COptionHostCtrl(&window);
  control->SetNetworkParam(1, 0);  // the UI thread calls as before
  const std::vector<std::pair<std::string, std::function<void()>>> members = {
      {"SetNetworkParam", [control] { control->SetNetworkParam(2, 0); }},
      {"SetFileNeed", [control] { control->SetFileNeed("", ""); }},
      {"ShowCfgUI", [control] { control->ShowCfgUI(0, 0); }},
      {"SetParamNeed", [control] { control->SetParamNeed(0, 0, "", "", ""); }},
  };
  for (const auto& [name, call] : members) {
    EXPECT_DEATH(
        {
          std::thread caller(call);
          caller.join();
        },
        "(COptionHostCtrl|OptionHostLogin)\\.cpp:[0-9]+: " + name + " called off the UI thread");
  }
#else
  GTEST_SKIP() << "built without the UI-thread checks";
#endif
}

}  // namespace
}  // namespace tavix::optionhost
