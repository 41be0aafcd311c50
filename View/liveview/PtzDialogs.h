#pragma once
// The PTZ panel's two modal dialogs: the auxiliary switches (a number 1 to 127, switched
// on or off) and the camera's on-screen menu. Each hands its commands to a sender; the
// panel's sender queues them for the selected window.
#include <functional>

#include "ui/kit/CTemplateDialog.h"

namespace tavix {

class CAuxFunDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 248;
  static constexpr int kNumber = 1881;
  static constexpr int kOpenAux = 1008;
  static constexpr int kCloseAux = 1025;
  static constexpr int kCancel = 1014;
  static constexpr int kMinNumber = 1, kMaxNumber = 127;
  // (command 52 or 53, auxiliary number)
  using Sender = std::function<void(int command, int number)>;

  explicit CAuxFunDlg(QWidget* parent = nullptr);
  ~CAuxFunDlg() override;

  void SetSender(Sender sender) { sender_ = std::move(sender); }

 protected:
  void OnCommand(int id, int code) override;

 private:
  Sender sender_;
};

class CPTZMenuControlDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 278;
  static constexpr int kOpenMenu = 1081, kCloseMenu = 1990, kEnter = 1991, kBack = 1989;
  static constexpr int kUp = 1163, kDown = 1168, kLeft = 1011, kRight = 1009, kCancel = 1014;
  using Sender = std::function<void(int command)>;

  explicit CPTZMenuControlDlg(QWidget* parent = nullptr);
  ~CPTZMenuControlDlg() override;

  void SetSender(Sender sender) { sender_ = std::move(sender); }
  // The command of a button (0 for none); Cancel gives "Close Menu".
  static int CommandOf(int id);

 protected:
  void OnCommand(int id, int code) override;

 private:
  Sender sender_;
};

}  // namespace tavix
