#pragma once
// The video attribute popup (template 265, "Video Attribute"): five read-only facts of
// picture 0 of one main window: device name, channel title, stream type, view quality and
// smoothness. The grid host owns it: the window is made on first use, filled and shown from
// the right-click menu, then follows the selection (WM_USER + 109) and login changes
// (WM_USER + 107) while it is visible. OK and closing hide it; the host destroys it.
#include <QPointer>
#include <array>
#include <functional>
#include <string>

#include "core/DeviceInfo.h"
#include "core/VideoWndInfo.h"

class QWidget;
class QObject;

namespace tavix {

class ILiveCore;

class CVideoAttrDlg {
 public:
  static constexpr int kTemplateId = 265;
  static constexpr int kFirstLabel = 1917;  // labels 1917 .. 1921
  static constexpr int kFirstValue = 1922;  // value fields 1922 .. 1926
  static constexpr int kRows = 5;

  // The five value texts of a window record and its device (translated).
  static std::array<std::string, kRows> AttrTexts(const VideoWndInfo& window, const DeviceInfo& device);

  // core: what a refill reads until the first Fill names one (the grid host's core);
  // selection: the grid host's selected window, which a login change refills
  // (empty: a login change refills nothing).
  explicit CVideoAttrDlg(ILiveCore* core = nullptr, std::function<int()> selection = {});
  virtual ~CVideoAttrDlg();
  CVideoAttrDlg(const CVideoAttrDlg&) = delete;
  CVideoAttrDlg& operator=(const CVideoAttrDlg&) = delete;

  // Makes the window once (hidden); true when it exists (also when it existed already).
  virtual bool Create(QWidget* parent);
  bool IsCreated() const { return !window_.isNull(); }
  // Fills the five facts from the main window's record; false for a window the core
  // refuses (the fields are then empty).
  virtual bool Fill(ILiveCore& core, int window);
  // Hides the window and shows it again (brings it to the front).
  virtual void ShowAgain();
  virtual void Destroy();
  // The popup window, which also takes its messages; null before Create.
  QWidget* Window() const { return window_.data(); }
  QObject* Receiver() const;
  // The value field of the row (0 .. 4); "" before Create.
  std::string FieldText(int row) const;

  // What happened last: the window filled, fills and showings, the last WM_USER + 109
  // and the number of them received (also while hidden).
  int filledWindow = -1;
  int fills = 0;
  int showings = 0;
  int selectedWindow = -1;
  int selectionMessages = 0;

 private:
  class Popup;
  void OnMessage(uint32_t message, intptr_t wParam);
  void SetTexts(const std::array<std::string, kRows>& texts);

  QPointer<QWidget> window_;
  std::function<int()> selection_;
  ILiveCore* core_;  // the core of the last Fill (at first the one given)
};

}  // namespace tavix
