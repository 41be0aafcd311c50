#pragma once
// What the e-map windows need of the main dialog and its bottom bar: opening a channel in
// the selected main window, pop-up notices, the channel attribute dialog, the e-map
// configuration dialog and the window the video pop-up belongs to.
#include <QWidget>
#include <string>

namespace tavix {

class IEmapHost {
 public:
  virtual ~IEmapHost() = default;
  // The main dialog's OpenChannelVideo (window -1: the selected one); its result.
  virtual int OpenChannelVideo(int window, int deviceId, int channel, int streamType) = 0;
  // A pop-up notice of the kind with the display times every notice uses.
  virtual void PopupNotice(const std::string& title, const std::string& text, int kind) = 0;
  // Shows the channel attribute dialog with the device title and the item's name.
  virtual void ShowChannelAttr(const std::string& deviceTitle, const std::string& name) = 0;
  // The bottom bar's e-map configuration dialog (it checks the right itself).
  virtual void ShowEmapManageDlg() = 0;
  // The application's main window (null: none).
  virtual QWidget* MainWindow() = 0;
};

}  // namespace tavix
