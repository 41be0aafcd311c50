// Link ids are the login ids clients quote in their media binds: each one a fresh draw, so
// neither another link's id nor a copy of the process predicts it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "libs/relayhub/internal/CProxyLink.h"

namespace tavix::relayhub {
namespace {

TEST(ProxyLinkIds, LinksCreatedAtOnceAndInAForkedProcessGetDifferentIds) {
  CProxyLink first(nullptr, CProxyLink::kClient);
  CProxyLink second(nullptr, CProxyLink::kClient);
  EXPECT_NE(first.ownId(), 0u);
  EXPECT_NE(second.ownId(), 0u);
  EXPECT_NE(first.ownId(), second.ownId());

  // A forked copy of the process shares every bit of its memory: its next id must still
  // differ from the parent's next one.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    CProxyLink link(nullptr, CProxyLink::kClient);
    const uint32_t id = link.ownId();
    const bool written = write(fds[1], &id, sizeof id) == static_cast<ssize_t>(sizeof id);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  CProxyLink link(nullptr, CProxyLink::kClient);
  uint32_t childId = 0;
  pollfd p{fds[0], POLLIN, 0};
  const bool answered = poll(&p, 1, 10000) == 1 && read(fds[0], &childId, sizeof childId) == sizeof childId;
  close(fds[0]);
  if (!answered) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(answered);
  EXPECT_NE(childId, 0u);
  EXPECT_NE(link.ownId(), childId);
  const std::set<uint32_t> ids{first.ownId(), second.ownId(), link.ownId()};
  EXPECT_EQ(ids.size(), 3u);
}

}  // namespace
}  // namespace tavix::relayhub
