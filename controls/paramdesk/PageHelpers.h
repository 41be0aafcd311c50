#pragma once
// The pages' widget helpers: dates in the user's locale, address boxes, combo boxes,
// number and limited edits and the translation of a page's own texts.
#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace tavix::ui {
class IpAddressEdit;
}

namespace tavix::paramdesk {

class CLangText;

namespace helpers {

// The date in the order of the user's locale (read once); empty when the locale's
// short date names no order.
std::string FormatDate(int year, int month, int day);

// "a.b.c.d" of the box, empty for a null box or an address of 0.0.0.0.
std::string GetIpText(const ui::IpAddressEdit* box);
// An empty text clears the box; any other is parsed as pagetext::ParseIp says.
void SetIpText(ui::IpAddressEdit* box, const std::string& text);

// Inserts the translated text, followed by " %02d" of number when it is not 0.
void InsertNumberedItem(QComboBox* combo, int index, const std::string& text, int number, const CLangText* lang);
// Inserts the text at index (-1 or past the end: appended) with its item data; the new
// item's index, or -1 for a null combo box.
int AddComboItem(QComboBox* combo, int index, const std::string& text, int64_t data);
// Selects the first item whose data equals value, else the last item; the selected
// index, or -1 for a null or empty combo box.
int SelectComboByData(QComboBox* combo, int64_t value);

// Holds the edit's number to minimum..maximum (pagetext::ClampNumberText); the text is
// set only when it changes. True when it changed.
bool ClampEditNumber(QLineEdit* edit, uint32_t minimum, uint32_t maximum);
// The edit's text cut to its limit, taken as the bytes of the device field it fills, at
// a character boundary.
std::string GetEditTextLimited(const QLineEdit* edit);
// Puts text in the edit with the caret where it stood (at the end when the text is shorter).
void ReplaceEditText(QLineEdit* edit, const std::string& text);

// Translates the window's caption and the texts of its direct children (labels,
// buttons, group boxes; edits and combo boxes keep theirs); a text is set only when its
// translation differs.
void TranslateWindow(QWidget* window, const CLangText& lang);

}  // namespace helpers
}  // namespace tavix::paramdesk
