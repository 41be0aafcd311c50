#pragma once
// The PTZ pad: eight direction buttons around the positioning switch, the speed list and
// three pairs of lens buttons. A button moves the camera of the selected main window while
// it is held and stops it when let go. The stop goes to the window that was pressed, not
// to whatever is selected by then, and it is sent too when the button loses the mouse
// (another window or a menu takes it), is greyed, or the pad is hidden.
//
// The pad sits docked in the right bar or floats in its own container (CPTZ8ParentDlg);
// the lock button moves it between the two for operators with the PTZ right. Its calls go
// through the device call queue, in order.
#include <QPoint>
#include <functional>
#include <optional>

#include "View/liveview/PtzPadSkin.h"
#include "View/liveview/RightBarPanels.h"
#include "platform/AppMessages.h"
#include "ui/CSkinDialog.h"

class QHideEvent;
class QMouseEvent;

namespace tavix {

class CClientConfig;
class ILiveCore;
class CVideoDisplay;
class DeviceCallQueue;

// The floating pad's pop-up container, the pad's size at (0, 0); Enter and Escape do
// nothing.
class CPTZ8ParentDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 203;
  explicit CPTZ8ParentDlg(const CClientConfig& config, QWidget* parent = nullptr);
  ~CPTZ8ParentDlg() override;
};

class CPTZ8OriDlg : public CSkinDialog, public IPTZ8OriDlg {
 public:
  static constexpr int kPanelId = 145;
  // A held button's command: parameter 3 is always 0.
  struct Move {
    int command = 0;
    int param1 = 0;
    int param2 = 0;
    bool operator==(const Move&) const = default;
  };
  using ExpandHandler = std::function<void(int panel, int expand)>;

  // dockParent: the right bar (the pad's parent while docked).
  CPTZ8OriDlg(ILiveCore& core, CClientConfig& config, CVideoDisplay& grid, DeviceCallQueue& calls,
              QWidget* dockParent = nullptr);
  ~CPTZ8OriDlg() override;

  // Binds the skin, fills the speed list, greys the pad until a window is selected. True.
  bool Create();
  void SetExpandHandler(ExpandHandler handler) { expand_ = std::move(handler); }
  // 1 collapsed (the right bar reads and sets it).
  int& Collapsed() { return collapsed_; }
  bool Docked() const { return docked_; }
  CPTZ8ParentDlg& Container() { return container_; }

  // IPTZ8OriDlg
  QWidget* Window() override { return this; }
  QObject* Receiver() override { return &receiver_; }
  void OnToggleDock() override;
  void Dock() override;

  // The enabled state from the selected window (WM_USER + 109, or a timer).
  void Refresh();
  void OnCentreButton();
  // The speed the list shows (a text that reads as 0 counts as 3).
  int Speed() const;
  // What a direction or lens button sends at the speed; none for any other control.
  static std::optional<Move> MoveOf(int id, int speed);
  // The window a held button steers; -1 when none is held.
  int PressedWindow() const { return held_ ? held_->window : -1; }

  CPTZ8OriSkin& SkinSet() { return skin_; }

 protected:
  void OnCommand(int id, int code) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Held {
    int window = -1;
    int button = 0;
    Move move;
  };
  void Press(int id);
  // Stops what is held: the same command with the stop flag, to the pressed window.
  void Release();
  void MoveInto(QWidget* parent);

  ILiveCore& core_;
  CClientConfig& config_;
  CVideoDisplay& grid_;
  DeviceCallQueue& calls_;
  QWidget* dockParent_;
  CPTZ8OriSkin skin_;
  CPTZ8ParentDlg container_;
  int collapsed_ = 1;
  bool docked_ = true;
  std::optional<Held> held_;
  std::optional<QPoint> dragOffset_;  // pointer minus container position while dragged
  ExpandHandler expand_;
  platform::AppMessageReceiver receiver_;
};

}  // namespace tavix
