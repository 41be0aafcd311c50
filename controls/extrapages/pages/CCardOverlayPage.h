#pragma once
// The card overlay page (type 523, dialog 256, "CARD OVERLAY"): how a card-data stream
// (serial or network capture, for ATM or point-of-sale terminals) is parsed and overlaid
// on video: the capture mode, the protocol, the overlay channels, preview and encode, the
// corner. "SET" opens the detail dialog of the mode: the serial port dialog, IP Set, or
// for "ATM/POS" a sniffer page as a captioned pop-up. Reads configuration 67 (the modes
// and protocols offered) when first shown until a read works, and 68 on every showing.
#include <QPointer>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/CardOverlayModel.h"

namespace tavix::extrapages {

class CCardOverlayPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 256;
  enum Id : int {
    kMode = 388, kProtocol = 311, kSet = 395, kChannelLabel = 396, kFirstChannel = 494,
    kPreview = 389, kEncode = 358, kPosition = 312, kSave = 390, kRefresh = 323,
    kModeLabel = 2001, kProtocolLabel, kPositionLabel, kFrame,
  };

  CCardOverlayPage(CExtrapagesCtrl* control, QWidget* parent);

  const cardoverlay::OverlayRecord& Overlay() const { return overlay_; }
  cardoverlay::Target SetTarget() const { return target_; }
  int ChannelCount() const { return channels_; }
  bool ProtocolsRead() const { return protocolsRead_; }
  // The dialog "SET" runs now (null outside its run).
  QWidget* OpenDialog() const { return open_.data(); }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void ReadProtocols();
  void ShowRecord();
  void OnModeChange();
  void OnSet();
  void OnSave();
  std::vector<std::string> ProtocolItems() const;

  cardoverlay::ProtocolRecord protocols_{};
  cardoverlay::OverlayRecord overlay_{};
  int channels_ = cardoverlay::kDefaultChannels;
  cardoverlay::Target target_ = cardoverlay::Target::None;
  bool protocolsRead_ = false;
  bool snifferEx_ = false;
  QPointer<QWidget> open_;
};

}  // namespace tavix::extrapages
