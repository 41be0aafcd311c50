#pragma once
// Records every platform message box instead of showing it, for the life of the object.
#include <vector>

#include "platform/MessageBox.h"

namespace tavix::test {

class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = platform::IDOK) {
    previous_ = platform::SetMessageBoxHandler([this, answer](const platform::MessageBoxRequest& request) {
      boxes.push_back(request);
      return answer;
    });
  }
  ~MessageBoxRecorder() { platform::SetMessageBoxHandler(previous_); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<platform::MessageBoxRequest> boxes;

 private:
  platform::MessageBoxHandler previous_;
};

}  // namespace tavix::test
