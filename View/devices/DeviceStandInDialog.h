#pragma once
// The windows the device tree opens that are built later (the rename dialogs, the device
// list editor, the health report, the device status panel and the configuration window):
// a titled dialog with one text box, run through the modal seam. In the program it
// cancels itself as soon as it is shown; a test script answers it with OK and a text.
#include <QDialog>
#include <string>

class QLineEdit;

namespace tavix {

class DeviceStandInDialog : public QDialog {
 public:
  DeviceStandInDialog(const std::string& title, QWidget* parent);
  ~DeviceStandInDialog() override;

  void SetText(const std::string& text);
  std::string Text() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edit_ = nullptr;
};

}  // namespace tavix
