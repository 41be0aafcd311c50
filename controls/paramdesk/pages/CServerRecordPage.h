#pragma once
// The cycle the time server and log server pages share: one record read on load and on
// "Refresh", saved with "Save" and then signalled; the page's fields and "Save" enabled
// only while the record holds what the device sent, so a page that could not read sends
// nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "controls/paramdesk/CParamPage.h"

namespace tavix::paramdesk {

class CServerRecordPage : public CParamPage {
 public:
  struct Shape {
    int dialogId;
    int32_t pageCommand;
    int saveId;
    int refreshId;
    std::vector<int> fields;  // disabled while nothing was read
  };
  CServerRecordPage(const ui::DialogTemplate& dialogTemplate, Shape shape, QWidget* parent, PageContext context);

  void OnSave();
  void OnRefresh();
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;
  virtual std::span<uint8_t> Bytes() = 0;
  virtual void Fill() = 0;
  // The controls into the record; false refuses the save (the page has said why).
  virtual bool Collect() = 0;
  // Notices of the controls other than "Save" and "Refresh".
  virtual void OnPageCommand(int id, int code) { (void)id, (void)code; }

 private:
  void OnCommand(int id, int code) final;
  void Arrange(bool enable);

  Shape shape_;
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
