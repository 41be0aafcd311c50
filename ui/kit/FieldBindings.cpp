/*
 * Carries values between record fields and dialog controls. A FieldSlot loads a field from a
 * record as a FieldValue and stores it back; ShowValue puts such a value into a control, and
 * ReadValue takes it out again, parsing the text and checking its range. The field's kind fixes
 * which alternative the FieldValue must hold, and a mismatch is skipped instead of converted. Bad
 * input becomes a FieldError, which FieldErrorText words for the user, unless the field's policy
 * keeps the old value or clamps the new one. OverBytes applies the same slots to records held as
 * byte buffers.
 */
#include "ui/kit/FieldBindings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QTime>
#include <QVariant>
#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/PageSpec.h"

namespace tavix::ui {
namespace {

// Positions of the alternatives in FieldValue, compared with its index(). They have to follow the
// variant's order: text, int64_t, uint64_t, double.
constexpr size_t kText = 0, kSigned = 1, kUnsigned = 2, kDouble = 3;
constexpr int64_t kSecondsPerDay = 86400;
// The date a picker showed for a field that held no date (see ShowValue).
constexpr const char* kUnsetDate = "tavixUnsetDate";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal text with blanks around it and an optional sign; false when it is no integer or
// does not fit 64 bits.
bool ParseInteger(const std::string& text, bool allowMinus, bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    // Where no minus is allowed even "-0" is refused, while a leading plus is accepted.
    if (negative && !allowMinus) return false;
    ++i;
  }
  const size_t digits = i;
  magnitude = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tests before multiplying, so the magnitude cannot wrap. With 1844674407370955161 read so
    // far, a further 5 gives exactly UINT64_MAX and passes; a further 6 is refused.
    if (magnitude > (UINT64_MAX - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
    ++i;
  }
  // No digit was read: the text is empty, blank or a lone sign.
  if (i == digits) return false;
  while (i < n && IsBlank(text[i])) ++i;
  // Whatever follows the trailing blanks makes the text invalid, so "12a" and "1 2" fail.
  return i == n;
}

bool ParseDouble(const std::string& text, double& value) {
  const char* begin = text.c_str();
  while (IsBlank(*begin)) ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not reset it, so an old ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  const double parsed = std::strtod(begin, &end);
  // The isfinite test is needed because strtod also accepts "inf" and "nan" as text. value is left
  // untouched on failure.
  if (end == begin || errno == ERANGE || !std::isfinite(parsed)) return false;
  while (IsBlank(*end)) ++end;
  if (*end != '\0') return false;
  value = parsed;
  return true;
}

std::string FormatDouble(double value) {
  char text[64];
  // Fifteen significant digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
  std::snprintf(text, sizeof(text), "%.15g", value);
  return text;
}

std::string FieldName(const FieldParams& p) { return p.name.empty() ? std::to_string(p.id) : p.name; }

FieldError Refused(const FieldParams& p, FieldProblem problem, std::string min = {}, std::string max = {}) {
  FieldError error;
  error.problem = problem;
  error.kind = p.kind;
  error.id = p.id;
  error.field = FieldName(p);
  error.min = std::move(min);
  error.max = std::move(max);
  // Names the field and its control in the log but leaves out what was entered.
  TAVIX_LOG_INFO("field " + error.field + " (control " + std::to_string(p.id) + ") refused its value");
  return error;
}

// The entry of a selection that holds value; -1 when none does.
int EntryOf(const FieldParams& p, int64_t value, int entries) {
  if (!p.values.empty()) {
    // With a table the entry is the position of the value; if the value occurs twice, the first
    // position wins.
    for (size_t i = 0; i < p.values.size(); ++i) {
      if (p.values[i] == value) return static_cast<int>(i);
    }
    return -1;
  }
  // Without a table the entries stand for consecutive numbers starting at offset: with offset 1,
  // value 3 is entry 2.
  const int64_t index = value - p.offset;
  return index >= 0 && index < entries ? static_cast<int>(index) : -1;
}

// The value entry i stands for; false when the table has no such entry.
bool ValueOfEntry(const FieldParams& p, int entry, int64_t& value) {
  if (entry < 0) return false;
  if (!p.values.empty()) {
    // A list can have more entries than the table. Such an entry has no value, and the reader then
    // keeps the stored one.
    if (static_cast<size_t>(entry) >= p.values.size()) return false;
    value = p.values[static_cast<size_t>(entry)];
    return true;
  }
  value = entry + p.offset;
  return true;
}

int ComboCount(const CDialogControls& controls, int id) {
  auto* combo = controls.Item<QComboBox>(id);
  return combo ? combo->count() : 0x7fffffff;  // lists of other kinds: SetCurSel checks
}

int ComboDataEntry(const QComboBox& combo, int64_t value) {
  for (int i = 0; i < combo.count(); ++i) {
    bool ok = false;
    const qlonglong data = combo.itemData(i).toLongLong(&ok);
    // ok has to be tested, since data that is no number converts to 0 and would otherwise match a
    // value of 0.
    if (ok && data == value) return i;
  }
  return -1;
}

QTime TimeOfDay(int64_t seconds) {
  // Wraps into one day, also for negative input, where % alone would give a negative remainder:
  // 90000 becomes 3600 (01:00:00) and -1 becomes 86399 (23:59:59).
  const int64_t s = ((seconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  return QTime(0, 0).addSecs(static_cast<int>(s));
}

QDate DateOf(int64_t yyyymmdd) {
  // 20240315 splits into 2024, 3 and 15. A stored 0 gives month 0 and day 0, an invalid QDate,
  // which ShowValue treats as no date.
  return QDate(static_cast<int>(yyyymmdd / 10000), static_cast<int>(yyyymmdd / 100 % 100),
               static_cast<int>(yyyymmdd % 100));
}

}  // namespace

std::string FieldErrorText(const FieldError& error, const std::function<std::string(const std::string&)>& translate) {
  // An empty translate function falls back to Tr.
  auto tr = [&](const char* english) { return translate ? translate(english) : Tr(english); };
  std::string text;
  switch (error.problem) {
    case FieldProblem::None:
      return {};
    case FieldProblem::NotInteger:
      return tr("Please enter an integer.");
    case FieldProblem::NotUnsigned:
      return tr("Please enter a positive integer.");
    case FieldProblem::NotNumber:
      return tr("Please enter a number.");
    case FieldProblem::NotAddress:
      return tr("Please enter a valid IP address.");
    case FieldProblem::OutOfRange:
      // The one message with bounds to fill in; the other problems have returned by now.
      text = tr(error.kind == FieldKind::Double ? "Please enter a number between %1 and %2."
                                                : "Please enter an integer between %1 and %2.");
      break;
  }
  // The marks are replaced after translation, so a translated sentence may put %2 before %1. A
  // mark missing from the text is skipped.
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%1", error.min}, {"%2", error.max}}) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

namespace field_detail {

uint64_t ParseDotted(const std::string& text) {
  uint32_t address = 0;
  size_t i = 0;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) {
      if (i >= text.size() || text[i] != '.') return 0;
      ++i;
    }
    unsigned part = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Limits a part to three digits, which also keeps it far from overflowing. Leading zeros do
      // not mean octal: "010" is ten.
      if (++digits > 3) return 0;
      part = part * 10 + static_cast<unsigned>(text[i] - '0');
      ++i;
    }
    if (digits == 0 || part > 255) return 0;
    address = (address << 8) | part;
  }
  // Text left over after the fourth part makes the address invalid.
  return i == text.size() ? address : 0;
}

std::string FormatDotted(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

namespace {
// The fallback for a field that cannot be read. It holds the alternative the slot promises, so
// later checks of index() still match.
FieldValue ZeroValue(size_t index) {
  switch (index) {
    case kSigned:
      return int64_t{0};
    case kUnsigned:
      return uint64_t{0};
    case kDouble:
      return 0.0;
    default:
      return std::string();
  }
}

// An integer of `size` bytes, its bits zero-extended.
uint64_t LoadBits(const unsigned char* at, size_t size) {
  // memcpy is used because the field's address need not be aligned for its type. Sizes other than
  // 1, 2 and 4 are taken as 8 bytes.
  switch (size) {
    case 1: {
      uint8_t v;
      std::memcpy(&v, at, 1);
      return v;
    }
    case 2: {
      uint16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
    default: {
      uint64_t v;
      std::memcpy(&v, at, 8);
      return v;
    }
  }
}

int64_t SignExtend(uint64_t bits, size_t size) {
  // The cast to the narrow type brings the sign back: bits 0xFF are -1 for one byte, but 255 for
  // two.
  switch (size) {
    case 1:
      return static_cast<int8_t>(bits);
    case 2:
      return static_cast<int16_t>(bits);
    case 4:
      return static_cast<int32_t>(bits);
    default:
      return static_cast<int64_t>(bits);
  }
}

// The low `size` bytes of bits, as an integer of that size takes them.
void StoreBits(unsigned char* at, size_t size, uint64_t bits) {
  // Higher bits are dropped without notice: 300 (0x12C) stored in one byte becomes 0x2C, which is
  // 44.
  switch (size) {
    case 1: {
      const auto v = static_cast<uint8_t>(bits);
      std::memcpy(at, &v, 1);
      break;
    }
    case 2: {
      const auto v = static_cast<uint16_t>(bits);
      std::memcpy(at, &v, 2);
      break;
    }
    case 4: {
      const auto v = static_cast<uint32_t>(bits);
      std::memcpy(at, &v, 4);
      break;
    }
    default:
      std::memcpy(at, &bits, 8);
      break;
  }
}

std::string LoadChars(const unsigned char* at, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(at);
  // The scan stops at size because a text that fills the array has no terminating zero.
  size_t n = 0;
  while (n < size && bytes[n] != '\0') ++n;
  return std::string(bytes, n);
}

void StoreChars(unsigned char* at, size_t size, const std::string& text) {
  // Clears the whole array first, so no rest of a longer old text stays behind the new one. A text
  // of size bytes or more fills the array without a terminator, which LoadChars handles.
  std::memset(at, 0, size);
  std::memcpy(at, text.data(), text.size() < size ? text.size() : size);
}
}  // namespace

FieldValue FieldSlot::Get(const void* record, size_t recordSize) const {
  // Comes before the bounds test because an accessor interprets record itself; for BytesAccess it
  // points to a RecordBytes, not to the fields.
  if (stored == Stored::Access) return access->Get(record);
  // Subtracting instead of adding offset and size avoids wrap-around, and the first comparison
  // keeps the subtraction from going below zero. With a 10-byte record, a 4-byte field at offset 8
  // is outside, as 4 exceeds 2.
  if (stored == Stored::None || offset > recordSize || size > recordSize - offset) return ZeroValue(value);
  const unsigned char* at = static_cast<const unsigned char*>(record) + offset;
  switch (stored) {
    case Stored::String:
      // Requires a constructed std::string at this offset, so record must be the real object here.
      return *std::launder(reinterpret_cast<const std::string*>(at));
    case Stored::Chars:
      return LoadChars(at, size);
    case Stored::Dotted:
      // The record keeps the address as text while the value is a number; text that does not parse
      // reads as 0.
      return ParseDotted(LoadChars(at, size));
    case Stored::Floating:
      if (size == sizeof(float)) {
        float f;
        std::memcpy(&f, at, sizeof f);
        return static_cast<double>(f);
      } else {
        double d;
        std::memcpy(&d, at, sizeof d);
        return d;
      }
    case Stored::Bool: {
      bool b;
      std::memcpy(&b, at, sizeof b);
      // The alternative returned follows the slot's value index, not the stored type, so a bool
      // can back a mask as well as a check box.
      if (value == kUnsigned) return static_cast<uint64_t>(b);
      return static_cast<int64_t>(b);
    }
    case Stored::Signed:
    case Stored::Unsigned: {
      const uint64_t bits = LoadBits(at, size);
      // An unsigned value takes the bits without sign extension, even from a signed field: an
      // int8_t of -1 reads as the mask 255, and Set writes the same low byte back.
      if (value == kUnsigned) return bits;
      return stored == Stored::Signed ? SignExtend(bits, size) : static_cast<int64_t>(bits);
    }
    default:
      return ZeroValue(value);
  }
}

void FieldSlot::Set(void* record, size_t recordSize, const FieldValue& v) const {
  if (stored == Stored::Access) {
    access->Set(record, v);
    return;
  }
  // A value of the wrong alternative is dropped here, so the std::get calls below cannot throw.
  // The bounds test is the one in Get.
  if (stored == Stored::None || v.index() != value || offset > recordSize || size > recordSize - offset) return;
  unsigned char* at = static_cast<unsigned char*>(record) + offset;
  switch (stored) {
    case Stored::String:
      *std::launder(reinterpret_cast<std::string*>(at)) = std::get<std::string>(v);
      break;
    case Stored::Chars:
      StoreChars(at, size, std::get<std::string>(v));
      break;
    case Stored::Dotted:
      StoreChars(at, size, FormatDotted(static_cast<uint32_t>(std::get<uint64_t>(v))));
      break;
    case Stored::Floating:
      if (size == sizeof(float)) {
        const auto f = static_cast<float>(std::get<double>(v));
        std::memcpy(at, &f, sizeof f);
      } else {
        const double d = std::get<double>(v);
        std::memcpy(at, &d, sizeof d);
      }
      break;
    case Stored::Bool: {
      const bool b = value == kUnsigned ? std::get<uint64_t>(v) != 0 : std::get<int64_t>(v) != 0;
      std::memcpy(at, &b, sizeof b);
      break;
    }
    case Stored::Signed:
    case Stored::Unsigned:
      // Converting a negative number to uint64_t keeps its two's complement bits, so the low bytes
      // of -1 are -1 at each integer size.
      StoreBits(at, size, value == kUnsigned ? std::get<uint64_t>(v) : static_cast<uint64_t>(std::get<int64_t>(v)));
      break;
    default:
      break;
  }
}

namespace {
// A record struct's field read from, and written into, a copy of the buffer's first bytes.
struct BytesAccess final : ErasedAccess {
  BytesAccess(FieldSlot s, size_t n) : slot(std::move(s)), recordSize(n) {}
  FieldValue Get(const void* record) const override {
    const auto& bytes = *static_cast<const RecordBytes*>(record);
    // A buffer shorter than the record reads as zero or empty, and Set leaves such a buffer
    // unchanged.
    if (bytes.size() < recordSize) return ZeroValue(slot.value);
    // Cells of max_align_t give the copy an alignment fit for ordinary record types, which the
    // byte buffer itself does not promise.
    std::vector<std::max_align_t> copy(Cells());
    std::memcpy(copy.data(), bytes.data(), recordSize);
    return slot.Get(copy.data(), recordSize);
  }
  void Set(void* record, const FieldValue& value) const override {
    auto& bytes = *static_cast<RecordBytes*>(record);
    if (value.index() != slot.value || bytes.size() < recordSize) return;
    std::vector<std::max_align_t> copy(Cells());
    // The whole record is copied in before the field is set, so copying it back leaves the other
    // fields as they were. Bytes of the buffer beyond recordSize are not touched.
    std::memcpy(copy.data(), bytes.data(), recordSize);
    slot.Set(copy.data(), recordSize, value);
    std::memcpy(bytes.data(), copy.data(), recordSize);
  }
  // Rounds up to whole cells: with 16-byte cells, a 20-byte record takes (20 + 15) / 16 = 2.
  size_t Cells() const { return (recordSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t); }

  FieldSlot slot;
  size_t recordSize;
};
}  // namespace

FieldBinding<RecordBytes> OverBytes(const FieldParams& params, const FieldSlot& slot,
                                    size_t recordSize) {
  FieldSlot s;
  s.stored = Stored::Access;
  // Keeps the value index of the wrapped slot, so the binding still matches its field kind. The
  // wrapped slot lives in the shared accessor.
  s.value = slot.value;
  s.access = std::make_shared<const BytesAccess>(slot, recordSize);
  return FieldBinding<RecordBytes>(params, std::move(s));
}

size_t ValueIndexOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text:
      return kText;
    case FieldKind::UInt:
    case FieldKind::IpAddress:
    case FieldKind::MaskBit:
      return kUnsigned;
    case FieldKind::Double:
      return kDouble;
    // Integers, check boxes, combo and radio selections, times and dates are signed. A new kind
    // lands here too unless it gets its own case, and ShowValue and ReadValue rely on the answer
    // before they call std::get.
    default:
      return kSigned;
  }
}

bool ShowValue(CDialogControls& controls, const FieldParams& p, const FieldValue& value) {
  QWidget* widget = controls.GetDlgItem(p.id);
  if (!widget) return false;
  // Guards the std::get calls below, which would throw on another alternative.
  if (value.index() != ValueIndexOf(p.kind)) {
    TAVIX_LOG_WARN("field " + FieldName(p) + ": its value does not fit its kind");
    return false;
  }
  switch (p.kind) {
    case FieldKind::Text:
      return controls.SetItemText(p.id, std::get<std::string>(value));
    case FieldKind::Int:
      return controls.SetItemText(p.id, std::to_string(std::get<int64_t>(value)));
    case FieldKind::UInt:
      return controls.SetItemText(p.id, std::to_string(std::get<uint64_t>(value)));
    case FieldKind::Double:
      return controls.SetItemText(p.id, FormatDouble(std::get<double>(value)));
    case FieldKind::Check:
      return controls.CheckDlgButton(p.id, std::get<int64_t>(value) != 0 ? 1 : 0);
    case FieldKind::MaskBit:
      // The bit number is tested first because shifting a 64-bit value by 64 or more is undefined.
      return controls.CheckDlgButton(p.id, p.bit < 64 && ((std::get<uint64_t>(value) >> p.bit) & 1U) ? 1 : 0);
    case FieldKind::ComboIndex:
      // A value without an entry selects -1, and the call still reports true because the control
      // was there.
      controls.SetCurSel(p.id, EntryOf(p, std::get<int64_t>(value), ComboCount(controls, p.id)));
      return true;
    case FieldKind::ComboData: {
      auto* combo = qobject_cast<QComboBox*>(widget);
      controls.SetCurSel(p.id, combo ? ComboDataEntry(*combo, std::get<int64_t>(value)) : -1);
      return true;
    }
    case FieldKind::Radio: {
      const int entry = EntryOf(p, std::get<int64_t>(value), static_cast<int>(p.ids.size()));
      // The other buttons are cleared before the chosen one is set. A value without an entry gives
      // -1, and then the clearing is all that happens.
      for (size_t i = 0; i < p.ids.size(); ++i) {
        if (static_cast<int>(i) != entry) controls.CheckDlgButton(p.ids[i], 0);
      }
      if (entry >= 0) controls.CheckDlgButton(p.ids[static_cast<size_t>(entry)], 1);
      return true;
    }
    case FieldKind::IpAddress: {
      const auto address = static_cast<uint32_t>(std::get<uint64_t>(value));
      // An address box takes the number directly; another widget gets the dotted text.
      if (auto* box = dynamic_cast<IpAddressEdit*>(widget)) {
        box->SetAddress(address);
        return true;
      }
      return controls.SetItemText(p.id, FormatDotted(address));
    }
    case FieldKind::Time: {
      auto* picker = qobject_cast<QDateTimeEdit*>(widget);
      if (!picker) return false;
      picker->setTime(TimeOfDay(std::get<int64_t>(value)));
      return true;
    }
    case FieldKind::Date: {
      auto* picker = qobject_cast<QDateTimeEdit*>(widget);
      const QDate date = DateOf(std::get<int64_t>(value));
      if (!picker) return false;
      if (date.isValid()) {
        picker->setDate(date);
        // An invalid QVariant removes the dynamic property, so a marker left by an earlier record
        // cannot make the next read ignore this date.
        picker->setProperty(kUnsetDate, QVariant());
      } else {
        // No date stored: the picker keeps what it shows, and a read that finds it still
        // there keeps the stored value rather than writing that date.
        picker->setProperty(kUnsetDate, picker->date());
      }
      return true;
    }
  }
  return false;
}

namespace {
FieldError ReadAsGiven(const CDialogControls& controls, const FieldParams& p, const FieldValue& current,
                       FieldValue& out, bool* present);
}  // namespace

FieldError ReadValue(const CDialogControls& controls, const FieldParams& p, const FieldValue& current,
                     FieldValue& out, bool* present) {
  FieldError error = ReadAsGiven(controls, p, current, out, present);
  // ReadAsGiven has already logged the refusal. Policies other than Refuse swallow the error: the
  // stored value stays, and Clamp replaces it when the number was merely out of range. Text that
  // is no number therefore keeps the stored value under Clamp as well.
  if (!error || p.onBad == BadValue::Refuse) return error;
  out = current;
  if (p.onBad == BadValue::Clamp && error.problem == FieldProblem::OutOfRange) {
    // The text was a number of the field's type, only outside the range: its nearest end.
    if (p.kind == FieldKind::Int) {
      bool negative = false;
      uint64_t magnitude = 0;
      // The result can be ignored: the same text was parsed by ReadAsGiven, or the problem would
      // not be OutOfRange.
      ParseInteger(controls.GetItemText(p.id), true, negative, magnitude);
      const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
      // The value is known to be outside, so one comparison finds the nearer end: for 1 to 10,
      // "-3" gives 1 and "50" gives 10.
      out = value < p.min ? p.min : p.max;
    }
    if (p.kind == FieldKind::UInt) {
      bool negative = false;
      uint64_t value = 0;
      ParseInteger(controls.GetItemText(p.id), false, negative, value);
      out = value < p.umin ? p.umin : p.umax;
    }
    if (p.kind == FieldKind::Double) {
      double value = 0;
      ParseDouble(controls.GetItemText(p.id), value);
      out = value < p.dmin ? p.dmin : p.dmax;
    }
  }
  return {};
}

namespace {
FieldError ReadAsGiven(const CDialogControls& controls, const FieldParams& p, const FieldValue& current,
                       FieldValue& out, bool* present) {
  // A radio field has one control per choice, so its first button tells whether the group exists.
  const int id = p.kind == FieldKind::Radio && !p.ids.empty() ? p.ids.front() : p.id;
  QWidget* widget = controls.GetDlgItem(id);
  *present = widget != nullptr;
  // Set up front, so the exits below that read nothing leave the stored value in place.
  out = current;
  if (!widget) return {};
  // A mismatch is reported like a missing control: present becomes false and no error is returned.
  if (current.index() != ValueIndexOf(p.kind)) {
    TAVIX_LOG_WARN("field " + FieldName(p) + ": its value does not fit its kind");
    *present = false;
    return {};
  }
  switch (p.kind) {
    case FieldKind::Text: {
      const std::string text = controls.GetItemText(p.id);
      out = p.maxBytes > 0 ? Utf8TruncateBytes(text, p.maxBytes) : text;
      return {};
    }
    case FieldKind::Int: {
      bool negative = false;
      uint64_t magnitude = 0;
      const std::string text = controls.GetItemText(p.id);
      // The negative side reaches one further than the positive: 9223372036854775808 is accepted
      // with a minus and refused without.
      const bool parsed = ParseInteger(text, true, negative, magnitude) &&
                          magnitude <= (negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX));
      if (!parsed) return Refused(p, FieldProblem::NotInteger);
      // Negating while still unsigned avoids signed overflow for the lowest value, whose magnitude
      // of 2^63 does not fit int64_t.
      const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
      if (value < p.min || value > p.max) {
        // The limits apply even when ranged is off; the user then gets the plain message without
        // numbers.
        if (!p.ranged) return Refused(p, FieldProblem::NotInteger);
        return Refused(p, FieldProblem::OutOfRange, std::to_string(p.min), std::to_string(p.max));
      }
      out = value;
      return {};
    }
    case FieldKind::UInt: {
      bool negative = false;
      uint64_t value = 0;
      if (!ParseInteger(controls.GetItemText(p.id), false, negative, value)) {
        return Refused(p, FieldProblem::NotUnsigned);
      }
      if (value < p.umin || value > p.umax) {
        if (!p.ranged) return Refused(p, FieldProblem::NotUnsigned);
        return Refused(p, FieldProblem::OutOfRange, std::to_string(p.umin), std::to_string(p.umax));
      }
      out = value;
      return {};
    }
    case FieldKind::Double: {
      double value = 0;
      if (!ParseDouble(controls.GetItemText(p.id), value)) return Refused(p, FieldProblem::NotNumber);
      // Unlike the integer kinds, a number without a declared range is not compared with its
      // limits.
      if (p.ranged && (value < p.dmin || value > p.dmax)) {
        return Refused(p, FieldProblem::OutOfRange, FormatDouble(p.dmin), FormatDouble(p.dmax));
      }
      out = value;
      return {};
    }
    case FieldKind::Check:
      out = int64_t{controls.IsDlgButtonChecked(p.id) == 1 ? 1 : 0};
      return {};
    case FieldKind::MaskBit: {
      if (p.bit >= 64) return {};
      const uint64_t bit = uint64_t{1} << p.bit;
      const uint64_t mask = std::get<uint64_t>(current);
      // Changes one bit and carries the others over from current: with mask 5, checking bit 1
      // gives 7 and clearing bit 0 gives 4.
      out = controls.IsDlgButtonChecked(p.id) == 1 ? (mask | bit) : (mask & ~bit);
      return {};
    }
    case FieldKind::ComboIndex: {
      int64_t value = 0;
      // With no selection, or an entry the table does not cover, the stored value stays.
      if (ValueOfEntry(p, controls.GetCurSel(p.id), value)) out = value;
      return {};
    }
    case FieldKind::ComboData: {
      auto* combo = qobject_cast<QComboBox*>(widget);
      const int entry = combo ? combo->currentIndex() : -1;
      bool ok = false;
      // An entry of -1 stands for no selection and for a widget that is no combo box; ok then
      // remains false and the stored value is kept.
      const qlonglong data = entry >= 0 ? combo->itemData(entry).toLongLong(&ok) : 0;
      if (ok) out = int64_t{data};
      return {};
    }
    case FieldKind::Radio: {
      for (size_t i = 0; i < p.ids.size(); ++i) {
        int64_t value = 0;
        // The button's position in ids is its entry number, as in ShowValue. The search ends at
        // the first checked button that has a value.
        if (controls.IsDlgButtonChecked(p.ids[i]) == 1 && ValueOfEntry(p, static_cast<int>(i), value)) {
          out = value;
          break;
        }
      }
      return {};
    }
    case FieldKind::IpAddress: {
      if (auto* box = dynamic_cast<IpAddressEdit*>(widget)) {
        // An empty box is a valid input meaning address 0, whereas a partly filled one can still
        // be refused below.
        if (box->IsBlank()) {
          out = uint64_t{0};
          return {};
        }
        bool ok = false;
        const uint32_t address = box->GetAddress(&ok);
        if (!ok) return Refused(p, FieldProblem::NotAddress);
        out = uint64_t{address};
        return {};
      }
      const std::string text = TrimBlanks(controls.GetItemText(p.id));
      if (text.empty()) {
        out = uint64_t{0};
        return {};
      }
      const uint64_t address = ParseDotted(text);
      if (address == 0 && text != "0.0.0.0") return Refused(p, FieldProblem::NotAddress);
      out = address;
      return {};
    }
    case FieldKind::Time: {
      auto* picker = qobject_cast<QDateTimeEdit*>(widget);
      if (!picker) return {};
      // Seconds since midnight, the form TimeOfDay takes: 01:30:00 gives 5400.
      out = int64_t{QTime(0, 0).secsTo(picker->time())};
      return {};
    }
    case FieldKind::Date: {
      auto* picker = qobject_cast<QDateTimeEdit*>(widget);
      if (!picker) return {};
      const QDate date = picker->date();
      const QVariant unset = picker->property(kUnsetDate);
      if (unset.isValid() && unset.toDate() == date) return {};
      // The reverse of DateOf: 15 March 2024 gives 20240000 + 300 + 15 = 20240315.
      if (date.isValid()) out = int64_t{date.year()} * 10000 + date.month() * 100 + date.day();
      return {};
    }
  }
  return {};
}
}  // namespace

}  // namespace field_detail
}  // namespace tavix::ui
