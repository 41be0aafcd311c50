#pragma once
// A window of a subsystem that is not built yet: a small dialog under the window's class
// name, titled with its translated title, whose one line says that it is not built yet.
// Its owner keeps what it would have been given (reloads, a device channel) so that the
// calls that reach it can be checked.
#include <QDialog>
#include <string>

class QLabel;

namespace tavix {

class NotBuiltYetDlg : public QDialog {
 public:
  // The line every such window shows (translated).
  static constexpr const char* kLine = "This window is not built yet.";

  // className: the window's class (its object name); title: its English title.
  NotBuiltYetDlg(const std::string& className, const std::string& title, int templateId, QWidget* parent);

  int TemplateId() const { return templateId_; }
  std::string ClassName() const { return objectName().toStdString(); }
  std::string Line() const;
  // Its reload step before it is shown (LoadSettings, ReloadPages, ...).
  void Reload() { ++reloads; }
  int reloads = 0;
  // The device channel it was last given (-1: none).
  int deviceId = -1;
  int channel = -1;

 private:
  int templateId_;
  QLabel* line_;
};

}  // namespace tavix
