#pragma once
// The conditions of a card-number or free-field record search ("Card Information"): a card
// face with a card number, a trade type, a trade count and an abnormal condition, the two
// lists read from the device; and a field face with four free texts. The record page turns
// the content into one search text whose parts are joined by "&&". Modeless and kept; OK
// and Cancel only hide it.
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/CTemplateDialog.h"

class QComboBox;

namespace tavix {

class CSupperEdit;

class CCardConfigDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 275;
  static constexpr int kGroup = 1985;
  static constexpr int kLabel1 = 1976;
  static constexpr int kLabel2 = 1977;
  static constexpr int kLabel3 = 1978;
  static constexpr int kLabel4 = 1979;
  static constexpr int kCardNo = 1975;
  static constexpr int kTradeType = 1982;
  static constexpr int kTradeCount = 1983;
  static constexpr int kCondition = 1009;
  static constexpr int kField1 = 1980;
  static constexpr int kField2 = 1981;
  static constexpr int kField3 = 1017;
  static constexpr int kField4 = 1018;
  static constexpr int kOk = 1424;
  static constexpr int kCancel = 1014;

  static constexpr int kTextBytes = 20;
  static constexpr int kCountBytes = 10;

  // The client core's GetCardTradeLists: fills the device's trade types and abnormal
  // conditions; negative when the device is not logged in or refused.
  using TradeListSource =
      std::function<int(int deviceId, std::vector<std::string>& tradeTypes, std::vector<std::string>& conditions)>;

  explicit CCardConfigDlg(TradeListSource source, QWidget* parent = nullptr);
  ~CCardConfigDlg() override;

  // Sets the face (the translated "Card" or any other text for the field face); on the
  // card face reloads the lists when the device changed or a list is empty (device 0
  // empties them). Centres the dialog on the desktop.
  void SetMode(const std::string& face, int deviceId, int lastDeviceId);
  // Empties both lists and fills them from the source; a box tells of an empty answer.
  void LoadTradeLists(int deviceId);
  // The search text of the given face (empty: the current face).
  std::string BuildSearchText(const std::string& face);

  const std::string& Face() const { return face_; }
  const std::string& LastSearchText() const { return searchText_; }
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;
  void reject() override { hide(); }

 private:
  bool IsCardFace(const std::string& face) const;
  void ShowCardControls(bool card);
  void ErrorBox(const std::string& english);

  TradeListSource source_;
  std::string face_;
  std::string searchText_;
  QComboBox* tradeTypes_ = nullptr;
  QComboBox* conditions_ = nullptr;
  CSupperEdit* cardNo_ = nullptr;
  CSupperEdit* tradeCount_ = nullptr;
  CSupperEdit* fields_[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace tavix
