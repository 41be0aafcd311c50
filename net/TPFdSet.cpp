/*
 * Keeps sockets in the order added beside a hash set for look-ups, and waits on two such sets with
 * one ppoll call. TPWaitFdSets merges both into one pollfd array, waits, then replaces each set's
 * content with its ready sockets, which Contains then reports.
 */
#include "net/TPFdSet.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unordered_map>

namespace tavix::net {

bool TPFdSet::Add(int socket) {
  if (socket < 0 || sockets_.size() >= kMaxSockets || Contains(socket)) return false;
  sockets_.push_back(socket);
  members_.insert(socket);
  return true;
}

bool TPFdSet::Contains(int socket) const {
  return members_.count(socket) != 0;
}

void TPFdSet::Remove(int socket) {
  if (members_.erase(socket) == 0) return;
  sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
}

int TPWaitFdSets(TPFdSet* readSet, TPFdSet* writeSet, long seconds, long microseconds) {
  std::vector<pollfd> fds;
  std::unordered_map<int, size_t> index;
  auto add = [&](const TPFdSet* set, short events) {
    if (set == nullptr) return;
    for (int s : set->Sockets()) {
      auto it = index.find(s);
      if (it == index.end()) {
        index.emplace(s, fds.size());
        fds.push_back(pollfd{s, events, 0});
      } else {
        // A socket in both sets shares one entry with joined events, so its single revents value
        // answers for both sets below.
        fds[it->second].events |= events;
      }
    }
  };
  add(readSet, POLLIN);
  add(writeSet, POLLOUT);

  timespec timeout{};
  timeout.tv_sec = seconds < 0 ? 0 : seconds + microseconds / 1000000;
  timeout.tv_nsec = (microseconds % 1000000) * 1000;
  const timespec* limit = seconds < 0 ? nullptr : &timeout;
  int result = 0;
  do {
    result = ppoll(fds.data(), fds.size(), limit, nullptr);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return -1;

  int ready = 0;
  auto keepReady = [&](TPFdSet* set, short mask) {
    if (set == nullptr) return;
    TPFdSet kept;
    for (int s : set->Sockets()) {
      const short revents = fds[index[s]].revents;
      if ((revents & mask) != 0) {
        kept.Add(s);
        ++ready;
      }
    }
    *set = kept;
  };
  // poll reports errors and hang-ups unasked; having them in both masks lets a dead socket show up
  // in whichever set holds it.
  keepReady(readSet, POLLIN | POLLHUP | POLLERR | POLLNVAL);
  keepReady(writeSet, POLLOUT | POLLERR | POLLHUP | POLLNVAL);
  return ready;
}

}  // namespace tavix::net
