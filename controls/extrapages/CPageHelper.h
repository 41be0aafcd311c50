#pragma once
// The pages' small helper, made on the stack around a piece of control handling: address
// boxes as dotted text, combo items with item data, numeric edits and text limits. Every
// operation accepts a null control and then does nothing. Texts are UTF-8; limits are
// bytes of the device field, cut at whole characters.
#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

namespace tavix::ui {
class IpAddressEdit;
}

namespace tavix::extrapages {

class CPageLang;

class CPageHelper {
 public:
  CPageHelper() = default;
  virtual ~CPageHelper() = default;

  // "a.b.c.d" of the box; "0.0.0.0" for an empty or null box.
  std::string GetIPText(const ui::IpAddressEdit* box) const;
  // Sets the box from a dotted text (helpertext::ParseIpText; empty: 0.0.0.0, shown as
  // four zero fields). 1 when set, 0 for a null box.
  int SetIPText(ui::IpAddressEdit* box, const std::string& text) const;
  // Removes the non-digits of the edit (unless it is empty or over its limit by more
  // than one byte): 1 when the text stayed, 0 when something was removed or for a null
  // edit.
  int KeepDigitsOnly(QLineEdit* edit) const;
  // Removes the non-digits and holds the number to minimum..maximum; the edit is
  // rewritten only when something changed.
  void ClampEditNumber(QLineEdit* edit, uint32_t minimum, uint32_t maximum) const;
  // Inserts the translated text, followed by " %02d" of the number when it is not 0; no
  // item data.
  void InsertNumberedItem(QComboBox* combo, int index, const std::string& text, int number,
                          const CPageLang* lang) const;
  // The edit's text cut to its limit in bytes.
  std::string GetEditTextLimited(const QLineEdit* edit) const;
  // The text cut to at most maximum bytes.
  std::string TruncateText(const std::string& text, size_t maximum) const;
  // Inserts the text at index (-1 or past the end: appended) with its item data; the new
  // item's index, or -1 for a null combo box.
  int AddComboItem(QComboBox* combo, int index, const std::string& text, int64_t data) const;
  // Selects the first item whose data equals value, else the last item; the selected
  // index, or -1 for a null or empty combo box.
  int SelectComboByData(QComboBox* combo, int64_t value) const;
  // Bytes of the text in UTF-8; 0 for an empty text.
  size_t GetUtf8Length(const std::string& text) const { return text.size(); }
};

}  // namespace tavix::extrapages
