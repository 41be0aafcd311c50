#pragma once
// A sound player that records the calls ("play <path>" and "stop") and plays nothing.
#include <string>
#include <vector>

#include "platform/SoundPlayer.h"

namespace tavix::platform {

class FakeSoundPlayer : public ISoundPlayer {
 public:
  bool PlayLoop(const std::string& path) override {
    calls.push_back("play " + path);
    return playResult;
  }
  void Stop() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
  bool playResult = true;
};

}  // namespace tavix::platform
