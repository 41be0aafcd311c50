/*
 * Collects search criteria in a small dialog and joins them into one text with "&&" between the
 * parts. Two faces share the same four rows: the card face with a number, two lists and a count,
 * and the field face with four free texts. SetMode chooses the face and, for the card face, fills
 * the lists through the source callback. OK stores the text in searchText_ and hides the dialog,
 * while Cancel only hides it and leaves the stored text as it was.
 */
#include "View/records/CCardConfigDlg.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

constexpr const char* kSeparator = "&&";

// Rows of the group box: label and value share the row on both faces.
constexpr int kRowY[4] = {22, 40, 58, 76};
// In dialog units like the template's own numbers; the constructor converts them to pixels for the
// edits it makes itself.
constexpr int kValueX = 92;
constexpr int kValueCx = 98;
constexpr int kValueCy = 12;

// Holds no edits: the constructor adds those as CSupperEdit. Labels sit 2 units below the top of
// their row, so the first one is at 24 for a row at 22.
ui::DialogTemplate CardTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Card Information";
  t.cx = 204;
  t.cy = 126;
  t.controls = {
      {CCardConfigDlg::kGroup, CtrlKind::GroupBox, "Card", 7, 6, 190, 90, 0},
      {CCardConfigDlg::kLabel1, CtrlKind::Static, "Card NO:", 14, kRowY[0] + 2, 76, 8, 0},
      {CCardConfigDlg::kLabel2, CtrlKind::Static, "Trade type:", 14, kRowY[1] + 2, 76, 8, 0},
      {CCardConfigDlg::kLabel3, CtrlKind::Static, "Trade count:", 14, kRowY[2] + 2, 76, 8, 0},
      {CCardConfigDlg::kLabel4, CtrlKind::Static, "Abnormal condition:", 14, kRowY[3] + 2, 76, 8, 0},
      {CCardConfigDlg::kTradeType, CtrlKind::ComboDropList, "", kValueX, kRowY[1], kValueCx, 60, 0},
      {CCardConfigDlg::kCondition, CtrlKind::ComboDropList, "", kValueX, kRowY[3], kValueCx, 60, 0},
      {CCardConfigDlg::kOk, CtrlKind::DefPushButton, "OK", 86, 104, 52, 14, 0},
      {CCardConfigDlg::kCancel, CtrlKind::PushButton, "Cancel", 145, 104, 52, 14, 0},
  };
  return t;
}

std::string TextOf(const CSupperEdit* edit) { return edit->text().toStdString(); }

// Strips blanks at both ends and keeps inner ones: " 12 34 " has first 1 and last 5, so five
// characters remain, "12 34". Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// An empty list has index -1, which is reported as 0, the same as its first entry.
int IndexOf(const QComboBox* list) { return list->currentIndex() < 0 ? 0 : list->currentIndex(); }

}  // namespace

CCardConfigDlg::CCardConfigDlg(TradeListSource source, QWidget* parent)
    : ui::CTemplateDialog(CardTemplate(), parent), source_(std::move(source)) {
  setObjectName(QStringLiteral("CCardConfigDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  tradeTypes_ = Item<QComboBox>(kTradeType);
  conditions_ = Item<QComboBox>(kCondition);
  const ui::DluBase base = ui::DluBaseOf(font());
  auto makeEdit = [&](int id, int row, int bytes) {
    auto* edit = new CSupperEdit(this);
    edit->setGeometry(ui::DluToPixels(base, kValueX, kRowY[row], kValueCx, kValueCy));
    edit->SetMaxByteLength(bytes);
    TagControl(edit, id);
    return edit;
  };
  cardNo_ = makeEdit(kCardNo, 0, kTextBytes);
  tradeCount_ = makeEdit(kTradeCount, 2, kCountBytes);
  tradeCount_->SetAllowChars("0123456789");
  const int fieldIds[4] = {kField1, kField2, kField3, kField4};
  // These lie on the same rows as the card controls, so only one of the two sets may be visible at
  // a time; ShowCardControls sees to that.
  for (int i = 0; i < 4; ++i) fields_[i] = makeEdit(fieldIds[i], i, kTextBytes);
  hide();
  // Device 0 leaves both lists empty, so the source is not called during construction.
  SetMode(Tr("Card"), 0, -1);
}

CCardConfigDlg::~CCardConfigDlg() = default;

// Compares with the translated word, so callers must pass Tr("Card"); any other text selects the
// field face.
bool CCardConfigDlg::IsCardFace(const std::string& face) const { return face == Tr("Card"); }

void CCardConfigDlg::ShowCardControls(bool card) {
  for (QWidget* w : std::initializer_list<QWidget*>{cardNo_, tradeTypes_, tradeCount_, conditions_}) w->setVisible(card);
  for (CSupperEdit* edit : fields_) edit->setVisible(!card);
}

void CCardConfigDlg::SetMode(const std::string& face, int deviceId, int lastDeviceId) {
  face_ = face;
  if (IsCardFace(face)) {
    SetItemText(kGroup, Tr("Card"));
    SetItemText(kLabel1, Tr("Card NO:"));
    SetItemText(kLabel2, Tr("Trade type:"));
    SetItemText(kLabel3, Tr("Trade count:"));
    SetItemText(kLabel4, Tr("Abnormal condition:"));
    ShowCardControls(true);
    // Device 0 empties the lists. Otherwise they are reloaded only for another device or when one
    // is empty, so reopening for the same device keeps the selection, and a load that failed is
    // tried again.
    if (deviceId == 0) {
      tradeTypes_->clear();
      conditions_->clear();
    } else if (deviceId != lastDeviceId || tradeTypes_->count() == 0 || conditions_->count() == 0) {
      LoadTradeLists(deviceId);
    }
  } else {
    SetItemText(kGroup, Tr("Field"));
    SetItemText(kLabel1, Tr("Field 1:"));
    SetItemText(kLabel2, Tr("Field 2:"));
    SetItemText(kLabel3, Tr("Field 3:"));
    SetItemText(kLabel4, Tr("Field 4:"));
    ShowCardControls(false);
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(CenteredTopLeft(screen->geometry(), size()));
}

// Fills both lists or neither: a negative result leaves them empty silently, an empty answer does
// so with a message.
void CCardConfigDlg::LoadTradeLists(int deviceId) {
  tradeTypes_->clear();
  conditions_->clear();
  if (!source_) return;
  std::vector<std::string> types;
  std::vector<std::string> conditions;
  if (source_(deviceId, types, conditions) < 0) return;
  if (types.empty()) {
    ErrorBox("The trade type is empty!");
    return;
  }
  if (conditions.empty()) {
    ErrorBox("The abnormal condition is empty!");
    return;
  }
  // The source's order must be kept, because BuildSearchText passes on the index of the chosen
  // entry and not its text.
  for (size_t i = 0; i < types.size(); ++i) tradeTypes_->insertItem(static_cast<int>(i), QString::fromStdString(types[i]));
  for (size_t i = 0; i < conditions.size(); ++i)
    conditions_->insertItem(static_cast<int>(i), QString::fromStdString(conditions[i]));
  tradeTypes_->setCurrentIndex(0);
  conditions_->setCurrentIndex(0);
}

// An empty face means the current one. Card number " 123 ", the second type, count 5 and the first
// condition give "123&&1&&5&&0". The field face ends each part with the separator, so a, b, c and
// d give "a&&b&&c&&d&&".
std::string CCardConfigDlg::BuildSearchText(const std::string& face) {
  const bool card = face.empty() ? IsCardFace(face_) : IsCardFace(face);
  std::string text;
  if (card) {
    text = Trimmed(TextOf(cardNo_)) + kSeparator + std::to_string(IndexOf(tradeTypes_)) + kSeparator +
           TextOf(tradeCount_) + kSeparator + std::to_string(IndexOf(conditions_));
  } else {
    for (const CSupperEdit* edit : fields_) text += TextOf(edit) + kSeparator;
  }
  return text;
}

// Hides instead of closing, so the entries are still there when the dialog is shown again.
void CCardConfigDlg::OnOk() {
  searchText_ = BuildSearchText(std::string());
  hide();
}

void CCardConfigDlg::ErrorBox(const std::string& english) {
  ShowMessageBox(this, Tr(english), platform::MB_OK | platform::MB_ICONSTOP, Tr("Tavix"));
}

void CCardConfigDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kOk) {
    OnOk();
  } else if (id == kCancel) {
    hide();
  }
}

}  // namespace tavix
