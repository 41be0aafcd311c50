#pragma once
// Collects the application messages posted to a widget; delivery is forced with
// sendPostedEvents, so tests never wait.
#include <QCoreApplication>
#include <QObject>
#include <cstdint>
#include <vector>

#include "platform/AppMessages.h"

namespace tavix::test {

struct PostedMessage {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
  friend bool operator==(const PostedMessage&, const PostedMessage&) = default;
};

class AppMessageSpy : public QObject {
 public:
  explicit AppMessageSpy(QObject* target) : target_(target) { target_->installEventFilter(this); }
  ~AppMessageSpy() override {
    if (target_) target_->removeEventFilter(this);
  }

  // Delivers what is posted to the target and returns (and forgets) what arrived.
  std::vector<PostedMessage> Take() {
    QCoreApplication::sendPostedEvents(target_, platform::AppMessageEvent::EventType());
    std::vector<PostedMessage> taken;
    taken.swap(received_);
    return taken;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_) {
      if (const platform::AppMessageEvent* message = platform::AppMessageEvent::From(event)) {
        received_.push_back({message->message(), message->wParam(), message->lParam()});
        return true;
      }
    }
    return false;
  }

 private:
  QObject* target_;
  std::vector<PostedMessage> received_;
};

}  // namespace tavix::test
