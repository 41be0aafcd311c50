#pragma once
// The version page (dialog 206): the device's identity and equipment, read only, loaded
// as a task batch on the control's device-call queue.
#include <array>
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk {

class CVersionPage final : public CParamPage {
 public:
  enum Id : int { kList = 554, kRefresh = 678, kTitle = 878 };
  static constexpr int kDialogId = 206;

  CVersionPage(QWidget* parent, PageContext context);
  void OnRefresh();

 protected:
  void Load() override;

 private:
  void Fill(bool loaded, bool infrared);
  void OnCommand(int id, int code) override;

  std::array<uint8_t, kVersionPageBuffer> record_{};
  std::array<uint32_t, 4> infrared_{};
  std::span<uint8_t> InfraredBytes() { return {reinterpret_cast<uint8_t*>(infrared_.data()), sizeof infrared_}; }
};

}  // namespace tavix::paramdesk
