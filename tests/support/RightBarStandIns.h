#pragma once
// Stand-ins for the right bar's panels in tests: each is an empty skinned panel (the
// panel's own skin file, no controls) whose title strip expands or collapses it; the
// colour and audio stand-ins are empty skinned pop-ups. They do nothing else.
// WithStandIns fills every maker a test leaves empty with its stand-in.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "View/liveview/CRightBar.h"
#include "View/liveview/RightBarParts.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;

// An empty skinned panel (child) or pop-up.
class RightBarEmptyPanel : public CSkinDialog {
 public:
  // toggle: called with the panel id on a press inside the title strip (rows strictly
  // between titleTop and titleBottom).
  RightBarEmptyPanel(const SkinMainSettings& settings, const std::string& logo, const std::string& name, bool popup,
                     int panelId, const SkinStaticKeys& title, std::function<void(int)> toggle, QWidget* parent);
  ~RightBarEmptyPanel() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  RightBarBackgroundSkin skin_;
  int panelId_;
  int titleTop_ = 0;
  int titleBottom_ = 0;
  std::function<void(int)> toggle_;
};

std::unique_ptr<IDeviceDlg> MakeStandInDevicePanel(const CClientConfig& config, std::function<void(int)> toggle,
                                                   QWidget* parent);
std::unique_ptr<IPTZDlg> MakeStandInPtzPanel(const CClientConfig& config, std::function<void(int)> toggle,
                                             QWidget* parent);
// The pad floats in a container of its own; relayout is called after it docked or floated.
std::unique_ptr<IPTZ8OriDlg> MakeStandInPtzPad(const CClientConfig& config, std::function<void(int)> toggle,
                                               std::function<void()> relayout, QWidget* parent);
// The scheme panel's stand-in runs no scheme and no record plan.
std::unique_ptr<ISchemeDlg> MakeStandInSchemePanel(const CClientConfig& config, std::function<void(int)> toggle,
                                                   QWidget* parent);
std::unique_ptr<IColorDlg> MakeStandInColourPopup(const CClientConfig& config, QWidget* parent);
std::unique_ptr<IAudioControlDlg> MakeStandInAudioPopup(const CClientConfig& config, QWidget* parent);

namespace test {

// The makers with every empty one filled with its stand-in; bar answers the bar the
// stand-ins expand and collapse (null: none yet).
RightBarMakers WithStandIns(RightBarMakers makers, const CClientConfig& config, std::function<CRightBar*()> bar);

}  // namespace test

}  // namespace tavix
