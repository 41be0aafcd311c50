#pragma once
// The language service's window interface over a widget.
//
// Window text: the title of a top-level window, the text of a label or button, the title
// of a group box; other widgets have none (setting it does nothing). Run-time class: the
// widget's property "tavixClass" when set, "CEdit" for every edit (line, plain and rich
// text edits, spin boxes and date pickers, the address box), else "CWnd". No-translate:
// the property "tavixNoTranslate", every edit (also one with a class name of its own) and
// every combo box (their texts are data).
#include <QPointer>
#include <QWidget>

#include "ui/base/ITextWindow.h"

namespace tavix::ui {

class QtTextWindow : public ITextWindow {
 public:
  explicit QtTextWindow(QWidget* widget);
  ~QtTextWindow() override;

  std::string GetWindowText() const override;
  void SetWindowText(const std::string& text) override;
  std::string GetRuntimeClassName() const override;
  bool IsNoTranslate() const override;
  // Direct child widgets in the parent's child order (creation order unless raised or
  // lowered since), without Qt's internal ones (object names starting with "qt_") and
  // without owned windows.
  std::vector<std::unique_ptr<ITextWindow>> GetChildren() override;

 private:
  QPointer<QWidget> widget_;
};

// Translates the widget's caption and its direct children's texts through the language
// service.
void TranslateWidget(QWidget* widget);

}  // namespace tavix::ui
