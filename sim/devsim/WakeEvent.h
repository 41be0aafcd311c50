#pragma once
// A file descriptor that a thread can poll beside its sockets and another thread can
// signal, so that stopping never waits for a time-out.
namespace tavix::devsim {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Signal();
  // Waits up to timeoutMs (negative: without limit) for the signal; true when signalled.
  // The signal stays set until Clear().
  bool Wait(int timeoutMs) const;
  void Clear();

 private:
  int fd_ = -1;
};

}  // namespace tavix::devsim
