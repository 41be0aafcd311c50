#pragma once
// The extended screens as the main dialog reaches them: one CExtScrVideo per enabled
// monitor (at most three), the monitors' number overlay, and the window side of the core's
// extended-screen table.
//
// UI thread only. Create it after the core and before the operator's configuration is
// loaded (the table checks saved outputs against the device table through it).
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CExtScrVideo.h"
#include "View/liveview/ExtScreenCoreHost.h"
#include "View/liveview/RightBarPanels.h"
#include "core/liveview/ExtScreenUi.h"

namespace tavix {

class CClientConfig;
class ILiveCore;
class CVideoDisplay;
class IVideoDisplayHost;

class CExtScreens : public IExtScreens, public IExtScreenWindows, public IExtScreenOverlay {
 public:
  // grid: the main grid (the source of "all windows" outputs); notices: the main dialog.
  CExtScreens(ILiveCore& core, const ExtScreenStores& stores, CClientConfig& config, CVideoDisplay* grid,
              IVideoDisplayHost* notices, const NetSdkApi* sdk = nullptr);
  ~CExtScreens() override;

  // IExtScreens
  void CreateExtScreens() override;
  void DestroyExtScreens() override;
  void StopAllExtScreens() override;
  void RefreshExtScreens() override;
  void SetExtScreensModal(bool modal) override;
  std::vector<std::string> ScreenNames() override;
  void OutputViewWindows(int screen, int window, int source) override;

  // The screen of the monitor at that position of the configuration list, or null.
  CExtScrVideo* GetExtScreenVideo(int monitorPosition);
  intptr_t GetExtScreenWindowHandle(int screen, int window);
  CExtScrVideo* Screen(int screen);
  size_t ScreenCount() const { return windows_.size(); }
  CExtScreenWndTable& Table() { return table_; }
  // The number windows now shown (tests).
  std::vector<QWidget*> NumberWindows();

  // IExtScreenWindows
  bool HasScreen(int screen) override { return Screen(screen) != nullptr; }
  void ClearWindowTitle(int screen, int window) override;
  void ResetWindow(int screen, int window) override;
  void UpdateToolButtons(int screen, int window) override;
  // IExtScreenOverlay
  void ShowMonitorNumber(const ExtScreenRect& rect, int index) override;

 private:
  void OnDisplayChange();

  CExtScreenWndTable& table_;
  CClientConfig& config_;
  IVideoDisplayHost* notices_;
  ExtScreenCoreHost host_;
  std::vector<std::unique_ptr<CExtScrVideo>> windows_;
  std::vector<QPointer<QWidget>> numbers_;
};

}  // namespace tavix
