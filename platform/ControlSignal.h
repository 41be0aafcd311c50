#pragma once
// A typed event of a control: handlers connected by the host, called in order. A handler
// may connect, disconnect or call the control while the event runs.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tavix::platform {

template <typename... Args>
class ControlSignal {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns an id for Disconnect (> 0).
  int Connect(Handler handler) {
    handlers_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
  }
  void Disconnect(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first == id) {
        handlers_.erase(it);
        return;
      }
    }
  }
  size_t HandlerCount() const { return handlers_.size(); }

  void Emit(Args... args) const {
    const auto handlers = handlers_;  // a handler may change the list
    for (const auto& entry : handlers) entry.second(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};

}  // namespace tavix::platform
