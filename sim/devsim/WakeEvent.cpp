/*
 * Wraps a Linux eventfd counter: Signal adds one, Wait polls for a count above zero without using
 * it up, and Clear reads it back to zero.
 */
#include "sim/devsim/WakeEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tavix::devsim {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
  if (fd_ >= 0) close(fd_);
}

void WakeEvent::Signal() {
  const uint64_t one = 1;
  if (fd_ >= 0) (void)!write(fd_, &one, sizeof one);
}

bool WakeEvent::Wait(int timeoutMs) const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
}

void WakeEvent::Clear() {
  uint64_t value = 0;
  // The descriptor is non-blocking, so clearing an unset event returns at once.
  if (fd_ >= 0) (void)!read(fd_, &value, sizeof value);
}

}  // namespace tavix::devsim
