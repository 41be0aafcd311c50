// The small process-wide services: message boxes, the log and the process slots.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ProcessSlots.h"

using namespace tavix::platform;

namespace services_test {
namespace {

// Swaps in a sink that keeps each log line for as long as the object lives, then puts the earlier
// sink back. The sink captures this, so the object must stay where it was made. Nested captures
// must end in reverse order, or a dead sink would be put back. Lines are appended without a lock,
// so nothing may log from another thread meanwhile.
class LogCapture {
 public:
  LogCapture() {
    previous_ = SetLogSink([this](LogLevel level, const std::string& line) { lines.push_back({level, line}); });
  }
  ~LogCapture() { SetLogSink(std::move(previous_)); }
  std::vector<std::pair<LogLevel, std::string>> lines;

 private:
  LogSink previous_;
};

struct AnswerCase {
  uint32_t type;
  int answer;
};

TEST(MessageBox, DefaultAnswersByType) {
  // Where a cancel button exists the default answer is cancel; MB_YESNO has none and gives IDNO,
  // and MB_ABORTRETRYIGNORE gives IDABORT.
  const std::vector<AnswerCase> cases = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL, IDCANCEL},
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
      {MB_RETRYCANCEL, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
      {MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.type);
    // A new capture for each case, so the count of one line below covers this call alone.
    LogCapture log;
    EXPECT_EQ(ShowPlatformMessageBox(nullptr, "Disk full", "Tavix", c.type), c.answer);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("Tavix: Disk full"), std::string::npos);
  }
}

TEST(MessageBox, InstalledHandlerSeesTheRequest) {
  std::vector<MessageBoxRequest> seen;
  // The handler writes to the local vector by reference, so it has to be taken out again before
  // the test returns.
  MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    return IDYES;
  });
  EXPECT_EQ(ShowPlatformMessageBox(nullptr, "Delete?", "Tavix", MB_YESNO | MB_ICONQUESTION), IDYES);
  SetMessageBoxHandler(std::move(previous));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Delete?");
  EXPECT_EQ(seen[0].caption, "Tavix");
  EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(ShowPlatformMessageBox(nullptr, "Delete?", "Tavix", MB_YESNO), IDNO);  // default again
}

TEST(MessageBox, PopupsFlag) {
  EXPECT_TRUE(PopupsAllowed());
  SetPopupsAllowed(false);
  EXPECT_FALSE(PopupsAllowed());
  SetPopupsAllowed(true);
  EXPECT_TRUE(PopupsAllowed());
}

TEST(Log, LineCarriesFileLineAndMessage) {
  LogCapture log;
  TAVIX_LOG_WARN("something odd");
  // Must stay directly below the warning: __LINE__ - 1 is the number of the line above.
  const int line = __LINE__ - 1;
  EXPECT_FALSE(TAVIX_CHECK(1 + 1 == 3));
  // A check that holds logs nothing, which is why two lines are expected and not three.
  EXPECT_TRUE(TAVIX_CHECK(1 + 1 == 2));
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].first, LogLevel::Warning);
  EXPECT_EQ(log.lines[0].second, "ServicesTest.cpp:" + std::to_string(line) + ": something odd");
  EXPECT_EQ(log.lines[1].first, LogLevel::Error);
  EXPECT_NE(log.lines[1].second.find("check failed: 1 + 1 == 3"), std::string::npos);
}

TEST(ProcessSlots, HoldOnePointerEach) {
  int value = 0;
  // Slots outlive the test, so the old pointer is kept and put back; otherwise the slot would go
  // on pointing at a dead local.
  void* before = GetProcessSlot(ProcessSlot::ModalService);
  SetProcessSlot(ProcessSlot::ModalService, &value);
  EXPECT_EQ(GetProcessSlot(ProcessSlot::ModalService), &value);
  EXPECT_NE(GetProcessSlot(ProcessSlot::LanguageService), &value);
  // Count is no slot of its own: reading it, or claiming it as the next test does, gives null.
  EXPECT_EQ(GetProcessSlot(ProcessSlot::Count), nullptr);
  SetProcessSlot(ProcessSlot::ModalService, before);
}

TEST(ProcessSlots, RacingClaimsAllGetTheWinner) {
  void* before = GetProcessSlot(ProcessSlot::NetLogState);
  // The race needs an empty slot, since a claim on a filled one returns the pointer already there.
  SetProcessSlot(ProcessSlot::NetLogState, nullptr);
  std::vector<int> candidates(8);
  // Sized before the threads start, so each thread writes its own element and nothing is
  // reallocated under the others.
  std::vector<void*> held(candidates.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < candidates.size(); ++i) {
    threads.emplace_back([&, i] { held[i] = ClaimProcessSlot(ProcessSlot::NetLogState, &candidates[i]); });
  }
  for (std::thread& thread : threads) thread.join();
  void* winner = GetProcessSlot(ProcessSlot::NetLogState);
  ASSERT_NE(winner, nullptr);
  for (void* h : held) EXPECT_EQ(h, winner);
  // A claim after the race gets the earlier winner too, and the slot keeps it.
  int late = 0;
  EXPECT_EQ(ClaimProcessSlot(ProcessSlot::NetLogState, &late), winner);
  EXPECT_EQ(ClaimProcessSlot(ProcessSlot::Count, &late), nullptr);
  SetProcessSlot(ProcessSlot::NetLogState, before);
}

}  // namespace
}  // namespace services_test
