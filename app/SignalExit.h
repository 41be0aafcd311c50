#pragma once
// SIGTERM and SIGINT (a desktop session's end, Ctrl+C in the terminal) end the program as
// its own exit does: the signal handler only writes a byte into a pipe; the action runs on
// the user-interface thread, once per signal, while the object lives.
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tavix {

class SignalExit : public QObject {
 public:
  explicit SignalExit(std::function<void(int signal)> action);
  ~SignalExit() override;
  SignalExit(const SignalExit&) = delete;
  SignalExit& operator=(const SignalExit&) = delete;

  // False when the pipe or the handlers could not be set up (the signals keep their
  // default action then).
  bool Installed() const { return notifier_ != nullptr; }

 private:
  void OnReadable();

  std::function<void(int)> action_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tavix
