#pragma once
// The PTZ panel of the right bar: presets, tours, patterns, auto pan, auto scan with its
// limits, light, wiper, flip, auxiliary switches and the camera's menu for the camera of
// the selected main video window. Every command goes through the core, queued on the
// device call queue; the panel never waits for a device. A one-second timer greys the
// panel while the selected window shows no single live picture and sets the run buttons'
// texts from the window's running command.
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "View/liveview/PtzDialogs.h"
#include "View/liveview/RightBarPanels.h"
#include "ui/CPTZSkin.h"
#include "ui/CSkinDialog.h"

class QMouseEvent;

namespace tavix {

class CClientConfig;
class ILiveCore;
class CVideoDisplay;
class DeviceCallQueue;

class CPTZDlg : public CSkinDialog, public IPTZDlg {
 public:
  static constexpr int kPanelId = 136;
  static constexpr int kTimerId = 1;
  static constexpr int kTimerMs = 1000;
  // Items of the pop-up menus.
  static constexpr uint32_t kMenu1 = 2024, kMenu2 = 2025, kMenu3 = 2026, kMenu4 = 2027;
  // (panel id, expand flag): the right bar expands or collapses the panel.
  using ExpandHandler = std::function<void(int panel, int expand)>;

  CPTZDlg(ILiveCore& core, CClientConfig& config, CVideoDisplay& grid, DeviceCallQueue& calls,
          QWidget* parent = nullptr);
  ~CPTZDlg() override;

  // Binds the skin, fills the three lists, starts the timer. True.
  bool Create();
  void SetExpandHandler(ExpandHandler handler) { expand_ = std::move(handler); }
  // 1 collapsed (the right bar reads and sets it).
  int& Collapsed() { return collapsed_; }

  // IPTZDlg
  QWidget* Window() override { return this; }
  void ClosePopups() override;

  // Timer 1 (tests call it directly).
  void OnTimer(int id);

  CPTZSkin& SkinSet() { return skin_; }
  CAuxFunDlg& AuxDlg() { return auxDlg_; }
  CPTZMenuControlDlg& MenuDlg() { return menuDlg_; }

 protected:
  void OnCommand(int id, int code) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int SelectedWindow() const;
  // The number a list shows (its text read as a number).
  static int ListNumber(const CSkinCbx& list);
  static void FillList(CSkinCbx& list, int maximum);
  void Send(int window, int command, int param1, int param2, int param3);
  // Queues a toggle: the worker decides from the window's running command then, so a
  // second press behind the first toggles back.
  void SendToggle(int window, int running, int command, int param1, int param2, int param3, int stopCommand,
                  int stopParam1, int stopParam2, int stopParam3);
  uint32_t TrackMenu(const std::vector<std::pair<uint32_t, std::string>>& items, uint32_t grayed = 0);

  void OnAutoScan();
  void OnLightOrWiper();
  void OnAux();
  void OnSetupTour();
  void OnSetupPattern();

  ILiveCore& core_;
  CClientConfig& config_;
  CVideoDisplay& grid_;
  DeviceCallQueue& calls_;
  CPTZSkin skin_;
  int collapsed_ = 1;
  CAuxFunDlg auxDlg_;
  CPTZMenuControlDlg menuDlg_;
  ExpandHandler expand_;
  QTimer timer_;
};

}  // namespace tavix
