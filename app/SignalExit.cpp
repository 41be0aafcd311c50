/*
 * Carries SIGTERM and SIGINT out of signal context through a pipe. OnSignal writes the signal
 * number as one byte, the notifier watches the read end, and OnReadable passes the bytes on to the
 * action. The shared g_writeFd tells OnSignal where to write and marks that an object is already
 * in charge.
 */
#include "app/SignalExit.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/Log.h"

namespace tavix {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
std::atomic<int> g_writeFd{-1};
struct sigaction g_previous[2];

void OnSignal(int signal) {
  const int fd = g_writeFd.load();
  if (fd < 0) return;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

SignalExit::SignalExit(std::function<void(int)> action) : action_(std::move(action)) {
  if (g_writeFd.load() >= 0) {
    TAVIX_LOG_WARN("signal exit: a second handler is refused");
    return;
  }
  if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    TAVIX_LOG_WARN(std::string("signal exit: no pipe: ") + std::strerror(errno));
    return;
  }
  // Published before the handlers go in, since OnSignal drops a signal while this is -1.
  g_writeFd.store(fds_[1]);
  struct sigaction handler {};
  handler.sa_handler = &OnSignal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &handler, &g_previous[i]);
  notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

SignalExit::~SignalExit() {
  if (notifier_) {
    // The old handlers return before the pipe closes, so OnSignal cannot write to a closed
    // descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd.store(-1);
    notifier_.reset();
  }
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

void SignalExit::OnReadable() {
  unsigned char bytes[16];
  const ssize_t n = ::read(fds_[0], bytes, sizeof bytes);
  for (ssize_t i = 0; i < n; ++i) {
    TAVIX_LOG_INFO("signal " + std::to_string(bytes[i]) + ": the program ends as its exit does");
    if (action_) action_(bytes[i]);
  }
}

}  // namespace tavix
