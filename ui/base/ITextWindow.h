#pragma once
// The small window interface the language service translates through. The widget layer
// implements it over real windows; tests implement it over plain objects.
#include <memory>
#include <string>
#include <vector>

namespace tavix {

class ITextWindow {
 public:
  virtual ~ITextWindow() = default;
  virtual std::string GetWindowText() const = 0;
  virtual void SetWindowText(const std::string& text) = 0;
  // The window's run-time class: "CEdit" for edit boxes, "CVistagridctrl1" for the video
  // window control, "CWnd" for windows without a class of their own.
  virtual std::string GetRuntimeClassName() const = 0;
  // Marked "no translate": the window keeps its text.
  virtual bool IsNoTranslate() const = 0;
  // The direct child windows, first to last.
  virtual std::vector<std::unique_ptr<ITextWindow>> GetChildren() = 0;
};

}  // namespace tavix
