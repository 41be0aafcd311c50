#pragma once
// A set of sockets to wait on, standing in for a select descriptor set. The wait uses
// poll, so descriptor numbers have no upper bound; a set still takes at most 4096 sockets.
#include <cstddef>
#include <unordered_set>
#include <vector>

namespace tavix::net {

class TPFdSet {
 public:
  static constexpr size_t kMaxSockets = 4096;

  // Adds a socket; false when it is negative, already present, or the set is full.
  bool Add(int socket);
  // True when the socket is in the set (after TPWaitFdSets: when it is ready).
  bool Contains(int socket) const;
  void Remove(int socket);
  void Clear() {
    sockets_.clear();
    members_.clear();
  }
  size_t Size() const { return sockets_.size(); }
  const std::vector<int>& Sockets() const { return sockets_; }

 private:
  std::vector<int> sockets_;         // in the order added
  std::unordered_set<int> members_;  // the same sockets, for look-ups
};

// Waits until a socket of the read set is readable or one of the write set writable, or
// the time-out passes; a negative seconds value waits without time-out. Afterwards each
// set holds only its ready sockets. Returns the count
// of ready entries of both sets together (a socket ready in both counts twice), 0 on
// time-out, -1 on failure. A closed or failed connection counts as readable and writable.
int TPWaitFdSets(TPFdSet* readSet, TPFdSet* writeSet, long seconds, long microseconds);

}  // namespace tavix::net
