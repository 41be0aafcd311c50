#pragma once
// The page tree's source over the configuration manager: page records through the cache
// (every read fails without a manager), host values through the control, rights through
// the login user's check.
#include <functional>
#include <string>

#include "controls/paramdesk/IParamSource.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/IParamHost.h"

namespace tavix::paramdesk {

class CManagerSource final : public IParamSource {
 public:
  using RightCheck = std::function<bool(const std::string& right)>;
  CManagerSource(CCfgManager* manager, IParamHost& host, RightCheck rights)
      : manager_(manager), host_(host), rights_(std::move(rights)) {}

  bool GetPageParam(int32_t pageCommand, int32_t channel, void* buffer, int32_t size) override;
  std::string ConfigValue(const std::string& section, const std::string& key) override;
  bool HasRight(const std::string& right) override { return rights_ && rights_(right); }

 private:
  CCfgManager* manager_;
  IParamHost& host_;
  RightCheck rights_;
};

}  // namespace tavix::paramdesk
