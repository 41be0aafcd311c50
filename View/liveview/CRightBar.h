#pragma once
// The right bar (template 134): the narrow child at the right edge of the main window. It
// stacks five panels as an accordion (device tree, docked PTZ pad, PTZ panel, tool menu,
// management menu; at most one expanded), owns the colour, audio and alarm-output pop-ups
// that it shows at the cursor, the scheme panel, and the PTZ pad's floating container.
//
// Panels that other windows implement come from makers (one per panel, given the bar's
// window as parent); every maker must be given: a missing one fails Create (logged).
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <map>
#include <memory>

#include "View/liveview/CMenuToolDlg.h"
#include "View/liveview/RightBarMenus.h"
#include "View/liveview/RightBarPanels.h"
#include "View/liveview/RightBarParts.h"

namespace tavix {

class CAlarmOutputControlDlg;
class CClientConfig;
class ILiveCore;
class CMenuManageSettingDlg;
class CMenuToolDlg;
class CRightBarWindow;

// Panel ids: the panels' template numbers.
namespace rightbar {
inline constexpr int kPtzPanel = 136;
inline constexpr int kColour = 137;
inline constexpr int kDevices = 138;
inline constexpr int kPtzPad = 145;
inline constexpr int kScheme = 146;
inline constexpr int kAudio = 169;
inline constexpr int kPadContainer = 203;
inline constexpr int kToolMenu = 212;
inline constexpr int kManageMenu = 213;
inline constexpr int kAlarmOutputs = 281;
}  // namespace rightbar

struct RightBarMakers {
  template <class I>
  using Maker = std::function<std::unique_ptr<I>(QWidget* parent)>;
  Maker<IDeviceDlg> devices;
  Maker<IPTZDlg> ptz;
  Maker<IColorDlg> colour;
  Maker<IPTZ8OriDlg> ptzPad;
  Maker<ISchemeDlg> scheme;
  Maker<IAudioControlDlg> audio;
  // What the bar's refresh asks of the scheme panel (empty: nothing).
  std::function<void(ISchemeDlg&)> refreshScheme;
};

// Where a pop-up of the size opens for the cursor in the work area: at the cursor, or to
// its left (above) when it would pass the area's right (bottom) edge.
QPoint PopupPosition(QPoint cursor, QSize size, const QRect& workArea);

class CRightBar : public IRightBar {
 public:
  static constexpr int kTemplateId = 134;

  // routes: the main dialog's part of the menu panels' routes (mainCommand,
  // alarmVideoInUse); the bar fills the rest.
  CRightBar(ILiveCore& core, CClientConfig& config, RightBarMakers makers, MenuPanelRoutes routes,
            QWidget* parent);
  ~CRightBar() override;
  CRightBar(const CRightBar&) = delete;
  CRightBar& operator=(const CRightBar&) = delete;

  // Makes the panels in order (138, 136, 137, 145, 146, 169, 212, 213, 281); false at the
  // first that has no maker or cannot be made, and the rest are not made.
  bool Create();

  QWidget* Window() override;
  void Refresh() override;
  // Expands (1) or collapses (0) a stacked panel (0: the DefaultOutSpreadItem panel) and
  // lays the stack out again.
  void ExpandPanel(int panel, int expand) override;
  // Toggles a stacked panel (its title strip or expand button).
  void TogglePanel(int panel) { ExpandPanel(panel, Collapsed(panel)); }
  // 1 while the stacked panel is collapsed.
  int Collapsed(int panel) const;

  IPTZDlg& Ptz() override;
  IPTZ8OriDlg& PtzPad() override;
  IColorDlg& Colour() override;
  IAudioControlDlg& Audio() override;
  ISchemeDlg& Scheme() override;
  IMenuManageSettingDlg& MenuManage() override;
  IDeviceDlg& Devices() override;
  CMenuToolDlg* ToolMenu() const { return tool_; }
  QWidget* AlarmOutputPopup() const;

  // The pop-ups at the mouse cursor (or the given point).
  void ShowColourPopup() { ShowPopup(Colour().Window()); }
  void ShowAudioPopup() { ShowPopup(Audio().Window()); }
  // Refused without RIGHT_ALARM_CONFIG.
  void ShowAlarmOutputPopup();
  void ShowPopup(QWidget* popup);
  void ShowPopupAt(QWidget* popup, QPoint cursor);

 private:
  // A panel from its maker, with its window watched: a panel that is its own window and
  // was deleted with its parent is not deleted again.
  template <class I>
  struct Slot {
    std::unique_ptr<I> panel;
    QPointer<QWidget> window;
    bool isWindow = false;
    bool Set(std::unique_ptr<I> made);
    void Reset();
  };

  void Layout(const std::map<int, QSize>& sizes, bool granted);
  MenuPanelRoutes RoutesForMenus();

  ILiveCore& core_;
  CClientConfig& config_;
  RightBarMakers makers_;
  MenuPanelRoutes routes_;
  QPointer<CRightBarWindow> window_;
  // Declaration order is creation's; destruction runs backwards.
  Slot<IPTZDlg> ptz_;
  Slot<IPTZ8OriDlg> pad_;
  Slot<IColorDlg> colour_;
  Slot<IDeviceDlg> devices_;
  Slot<ISchemeDlg> scheme_;
  Slot<IAudioControlDlg> audio_;
  QPointer<CMenuToolDlg> tool_;
  QPointer<CMenuManageSettingDlg> manage_;
  QPointer<CAlarmOutputControlDlg> alarmOutputs_;
  std::map<int, int> collapsed_;
  std::map<int, QSize> laidOut_;  // the skin sizes of the last layout
  bool laidOutGranted_ = false;

  InertPtz inertPtz_;
  InertPtzPad inertPad_;
  InertColour inertColour_;
  InertDevices inertDevices_;
  InertScheme inertScheme_;
  InertAudio inertAudio_;
  InertMenuManage inertManage_;
};

}  // namespace tavix
