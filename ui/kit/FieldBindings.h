#pragma once
// Typed data exchange between a page's controls and the fields of a record, like the
// framework's dialog data exchange: each binding names a control id, a kind and one field,
// reached by a member pointer or by a pair of accessors (never an untyped address).
//
// Show puts every field into its control. Read takes every control's value first and
// writes the fields only when all of them are valid: the first bad value stops the read,
// names its field and leaves the record as it was. Controls the page does not have are
// skipped both ways.
//
// Kinds and their values (the value type each binding stores through):
//   Text        text, UTF-8, cut to its width in bytes at a character boundary
//   Int, UInt   decimal integers in a range (by default the member type's range)
//   Double      floating point ("%.15g" shown), optionally in a range
//   Check       a check box: checked = non-zero, stored as 1 or 0
//   ComboIndex  a list's selection: entry i = values[i], or i + offset without a table
//   ComboData   the item data of the selected entry
//   Radio       a group of radio buttons: button i = values[i], or i + offset
//   IpAddress   an address box, the first field in the highest byte (32 bits)
//   Time        a time picker: seconds since midnight
//   Date        a date picker: year * 10000 + month * 100 + day
//   MaskBit     a check box for one bit of an unsigned mask; the other bits are kept
// A selection kind with nothing selected, or a stored value that none of its entries
// holds, keeps the stored value. A binding marked Keep takes a refused value silently as
// "keep the stored one"; one marked Clamp takes a number outside its range as the nearest
// end (and keeps the stored value for a text that is no number).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tavix::ui {

class CDialogControls;

enum class FieldKind { Text, Int, UInt, Double, Check, ComboIndex, ComboData, Radio, IpAddress, Time, Date, MaskBit };

// Why a control's value was refused.
enum class FieldProblem {
  None,
  NotInteger,   // not a decimal integer (or outside the field's own type)
  NotUnsigned,  // not a decimal integer of zero or more (or outside the field's own type)
  NotNumber,    // not a number
  OutOfRange,   // a number outside the binding's range
  NotAddress,   // an address box filled in part
};

struct FieldError {
  FieldProblem problem = FieldProblem::None;
  FieldKind kind = FieldKind::Text;
  int id = 0;          // the control
  std::string field;   // the field's name (the control id as text when the binding has none)
  // OutOfRange: the range, as the message shows it.
  std::string min;
  std::string max;

  explicit operator bool() const { return problem != FieldProblem::None; }
};

// The framework's message for a refused value ("Please enter an integer between 1 and
// 65535."): the English text through translate (the language service's Tr when empty),
// then the range filled in. Empty for no problem.
std::string FieldErrorText(const FieldError& error, const std::function<std::string(const std::string&)>& translate = {});

// What a read does with a value it refuses.
enum class BadValue { Refuse, Keep, Clamp };

// What a binding knows besides its field; the same for every record type.
struct FieldParams {
  int id = 0;
  FieldKind kind = FieldKind::Text;
  std::string name;
  size_t maxBytes = 0;           // Text: most bytes stored; 0 no limit
  bool ranged = false;           // Int, UInt, Double: the range below was given
  int64_t min = std::numeric_limits<int64_t>::min();
  int64_t max = std::numeric_limits<int64_t>::max();
  uint64_t umin = 0;
  uint64_t umax = std::numeric_limits<uint64_t>::max();
  double dmin = 0;
  double dmax = 0;
  std::vector<int64_t> values;   // ComboIndex, Radio: the value of entry i
  int64_t offset = 0;            // ComboIndex, Radio without values: entry i = i + offset
  std::vector<int> ids;          // Radio: the buttons, in order
  unsigned bit = 0;              // MaskBit
  BadValue onBad = BadValue::Refuse;
};

// A field's value while it crosses between control and record.
using FieldValue = std::variant<std::string, int64_t, uint64_t, double>;

namespace field_detail {
// The value type a kind exchanges (the index into FieldValue).
size_t ValueIndexOf(FieldKind kind);
// Puts a value into the binding's control; false when the page has no such control.
bool ShowValue(CDialogControls& controls, const FieldParams& params, const FieldValue& value);
// Reads the binding's control. `current` is the field's stored value (kept by selections
// without a choice, and the other bits of a mask). Sets *present false when the page has no
// such control.
FieldError ReadValue(const CDialogControls& controls, const FieldParams& params, const FieldValue& current,
                     FieldValue& out, bool* present);

// A dotted IPv4 text ("127.0.0.1", nothing around it), first field in the highest byte; 0
// for any other text.
uint64_t ParseDotted(const std::string& text);
std::string FormatDotted(uint32_t address);

template <class M>
constexpr bool kIntegral = std::is_integral_v<M> && !std::is_same_v<M, bool>;

// A member read and written by its bytes: members of packed records may sit at any address,
// and an access through a member pointer does not know they do. A member larger than its
// record cannot exist: the kinds' value types a small record cannot hold compile to nothing
// (gcc would warn of an access out of the record's bounds in code never run).
template <class R, class M>
M LoadMember(const R& record, M R::*member) {
  if constexpr (sizeof(M) > sizeof(R)) {
    return M{};
  } else if constexpr (std::is_trivially_copyable_v<M>) {
    M value;
    std::memcpy(&value, &(record.*member), sizeof(M));
    return value;
  } else {
    return record.*member;
  }
}
template <class R, class M>
void StoreMember(R& record, M R::*member, const M& value) {
  if constexpr (sizeof(M) > sizeof(R)) {
    return;
  } else if constexpr (std::is_trivially_copyable_v<M>) {
    std::memcpy(&(record.*member), &value, sizeof(M));
  } else {
    record.*member = value;
  }
}
}  // namespace field_detail

// A field of R reached by accessors: for fields that are not a plain member of the value
// type, for values outside the record (Bind), and for records seen as bytes.
template <class R, class T>
struct FieldAccess {
  std::function<T(const R&)> get;
  std::function<void(R&, const T&)> set;
};

namespace field_detail {
// Accessors of one record and value type behind untyped record pointers.
struct ErasedAccess {
  virtual ~ErasedAccess() = default;
  virtual FieldValue Get(const void* record) const = 0;
  virtual void Set(void* record, const FieldValue& value) const = 0;
};

template <class R, class T>
struct ErasedAccessOf final : ErasedAccess {
  explicit ErasedAccessOf(FieldAccess<R, T> a) : access(std::move(a)) {}
  FieldValue Get(const void* record) const override { return access.get(*static_cast<const R*>(record)); }
  void Set(void* record, const FieldValue& value) const override {
    if (const T* v = std::get_if<T>(&value)) access.set(*static_cast<R*>(record), *v);
  }
  FieldAccess<R, T> access;
};

// How a field's bytes are stored.
enum class Stored : uint8_t {
  None,      // no field: reads an empty text, takes no write
  Signed,    // a signed integer of `size` bytes
  Unsigned,  // an unsigned integer of `size` bytes
  Bool,
  Floating,  // float or double, by `size`
  Chars,     // a fixed text of `size` bytes, up to its first NUL
  String,    // a std::string
  Dotted,    // a dotted address in a fixed text of `size` bytes
  Access,    // through accessors
};

// One field of a record: where it is and how it is stored, or its accessors; and the
// index into FieldValue of the value it exchanges.
struct FieldSlot {
  Stored stored = Stored::None;
  uint8_t value = 0;
  size_t offset = 0;
  size_t size = 0;
  std::shared_ptr<const ErasedAccess> access;

  // The record's bytes: recordSize of them at record.
  FieldValue Get(const void* record, size_t recordSize) const;
  void Set(void* record, size_t recordSize, const FieldValue& value) const;
};

// A data member's offset in its class (a member pointer holds it on this ABI).
template <class R, class M>
size_t OffsetOf(M R::*member) {
  static_assert(sizeof(member) == sizeof(std::ptrdiff_t));
  return static_cast<size_t>(std::bit_cast<std::ptrdiff_t>(member));
}

template <class M>
constexpr Stored StoredOf() {
  if constexpr (std::is_enum_v<M>) {
    return StoredOf<std::underlying_type_t<M>>();
  } else if constexpr (std::is_same_v<M, bool>) {
    return Stored::Bool;
  } else if constexpr (std::is_floating_point_v<M>) {
    static_assert(sizeof(M) == 4 || sizeof(M) == 8);
    return Stored::Floating;
  } else {
    static_assert(std::is_integral_v<M>);
    return std::is_signed_v<M> ? Stored::Signed : Stored::Unsigned;
  }
}

// Member `member` of R exchanging value type `value`: a number as the member's type
// converts to and from it.
template <class R, class M>
FieldSlot MemberSlot(M R::*member, size_t value) {
  FieldSlot s;
  s.stored = StoredOf<M>();
  s.value = static_cast<uint8_t>(value);
  s.offset = OffsetOf(member);
  s.size = sizeof(M);
  return s;
}
template <class R, class C, size_t N>
FieldSlot TextSlot(C (R::*member)[N], Stored stored, size_t value) {
  static_assert(sizeof(C) == 1, "text fields are byte arrays");
  FieldSlot s;
  s.stored = stored;
  s.value = static_cast<uint8_t>(value);
  s.offset = OffsetOf(member);
  s.size = N;
  return s;
}
template <class R>
FieldSlot TextSlot(std::string R::*member) {
  FieldSlot s;
  s.stored = Stored::String;
  s.offset = OffsetOf(member);
  s.size = sizeof(std::string);
  return s;
}
template <class R, class T>
FieldSlot AccessSlot(FieldAccess<R, T> access) {
  FieldSlot s;
  s.stored = Stored::Access;
  s.value = static_cast<uint8_t>(FieldValue(std::in_place_type<T>).index());
  s.access = std::make_shared<const ErasedAccessOf<R, T>>(std::move(access));
  return s;
}
}  // namespace field_detail

template <class R>
struct FieldBinding {
  FieldParams params;
  field_detail::FieldSlot slot;

  FieldBinding() = default;
  FieldBinding(FieldParams p, field_detail::FieldSlot s) : params(std::move(p)), slot(std::move(s)) {}
  // A binding through accessors.
  template <class T>
  static FieldBinding Of(FieldParams params, FieldAccess<R, T> access) {
    return FieldBinding(std::move(params), field_detail::AccessSlot(std::move(access)));
  }

  // The index into FieldValue of the value the field exchanges.
  size_t ValueIndex() const { return slot.value; }
  FieldValue Get(const R& record) const { return slot.Get(std::addressof(record), sizeof(R)); }
  void Set(R& record, const FieldValue& value) const { slot.Set(std::addressof(record), sizeof(R), value); }
};

template <class R>
class FieldBindings {
 public:
  using Binding = FieldBinding<R>;
  template <class T>
  using Access = FieldAccess<R, T>;

  // ---- Text ----
  FieldBindings& Text(int id, std::string R::*member, size_t maxBytes = 0, std::string name = {}) {
    return Add(Params(id, FieldKind::Text, std::move(name), maxBytes), field_detail::TextSlot(member));
  }
  // A fixed text field of N bytes, read up to its first NUL; stored NUL-padded, at most
  // maxBytes bytes (by default N - 1, so that a NUL always ends it; at most N).
  template <class C, size_t N>
  FieldBindings& Text(int id, C (R::*member)[N], size_t maxBytes = N - 1, std::string name = {}) {
    static_assert(sizeof(C) == 1, "text fields are byte arrays");
    const size_t width = maxBytes < N ? maxBytes : N;
    return Add(Params(id, FieldKind::Text, std::move(name), width), field_detail::TextSlot(member, field_detail::Stored::Chars, kTextValue));
  }
  FieldBindings& Text(int id, Access<std::string> access, size_t maxBytes = 0, std::string name = {}) {
    return Add(Params(id, FieldKind::Text, std::move(name), maxBytes), field_detail::AccessSlot(std::move(access)));
  }

  // ---- Integers: the member type's range, or the one given ----
  template <class M>
  FieldBindings& Int(int id, M R::*member, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    FieldParams p = Params(id, FieldKind::Int, std::move(name));
    p.min = static_cast<int64_t>(std::numeric_limits<M>::min());
    if constexpr (std::is_unsigned_v<M> && sizeof(M) >= sizeof(int64_t)) {
      p.max = std::numeric_limits<int64_t>::max();
    } else {
      p.max = static_cast<int64_t>(std::numeric_limits<M>::max());
    }
    return Add(std::move(p), Signed(member));
  }
  template <class M>
  FieldBindings& Int(int id, M R::*member, int64_t min, int64_t max, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    return Add(Ranged(id, FieldKind::Int, std::move(name), min, max), Signed(member));
  }
  FieldBindings& Int(int id, Access<int64_t> access, int64_t min, int64_t max, std::string name = {}) {
    return Add(Ranged(id, FieldKind::Int, std::move(name), min, max), field_detail::AccessSlot(std::move(access)));
  }
  template <class M>
  FieldBindings& UInt(int id, M R::*member, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.umax = static_cast<uint64_t>(std::numeric_limits<std::make_unsigned_t<M>>::max());
    return Add(std::move(p), Unsigned(member));
  }
  template <class M>
  FieldBindings& UInt(int id, M R::*member, uint64_t min, uint64_t max, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.ranged = true;
    p.umin = min;
    p.umax = max;
    return Add(std::move(p), Unsigned(member));
  }
  FieldBindings& UInt(int id, Access<uint64_t> access, uint64_t min, uint64_t max, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.ranged = true;
    p.umin = min;
    p.umax = max;
    return Add(std::move(p), field_detail::AccessSlot(std::move(access)));
  }

  // ---- Floating point ----
  template <class M>
  FieldBindings& Double(int id, M R::*member, std::string name = {}) {
    static_assert(std::is_floating_point_v<M>);
    return Add(Params(id, FieldKind::Double, std::move(name)), Floating(member));
  }
  template <class M>
  FieldBindings& Double(int id, M R::*member, double min, double max, std::string name = {}) {
    static_assert(std::is_floating_point_v<M>);
    FieldParams p = Params(id, FieldKind::Double, std::move(name));
    p.ranged = true;
    p.dmin = min;
    p.dmax = max;
    return Add(std::move(p), Floating(member));
  }

  // ---- Boxes and selections (integer or bool members) ----
  template <class M>
  FieldBindings& Check(int id, M R::*member, std::string name = {}) {
    return Add(Params(id, FieldKind::Check, std::move(name)), Signed(member));
  }
  FieldBindings& Check(int id, Access<int64_t> access, std::string name = {}) {
    return Add(Params(id, FieldKind::Check, std::move(name)), field_detail::AccessSlot(std::move(access)));
  }
  template <class M>
  FieldBindings& ComboIndex(int id, M R::*member, int64_t offset = 0, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::ComboIndex, std::move(name));
    p.offset = offset;
    return Add(std::move(p), Signed(member));
  }
  template <class M>
  FieldBindings& ComboValues(int id, M R::*member, std::vector<int64_t> values, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::ComboIndex, std::move(name));
    p.values = std::move(values);
    return Add(std::move(p), Signed(member));
  }
  FieldBindings& ComboIndex(int id, Access<int64_t> access, std::vector<int64_t> values, int64_t offset = 0,
                            std::string name = {}) {
    FieldParams p = Params(id, FieldKind::ComboIndex, std::move(name));
    p.values = std::move(values);
    p.offset = offset;
    return Add(std::move(p), field_detail::AccessSlot(std::move(access)));
  }
  template <class M>
  FieldBindings& ComboData(int id, M R::*member, std::string name = {}) {
    return Add(Params(id, FieldKind::ComboData, std::move(name)), Signed(member));
  }
  // The group's buttons in order; the first id names the binding.
  template <class M>
  FieldBindings& Radio(std::vector<int> ids, M R::*member, std::vector<int64_t> values = {}, std::string name = {}) {
    FieldParams p = Params(ids.empty() ? 0 : ids.front(), FieldKind::Radio, std::move(name));
    p.ids = std::move(ids);
    p.values = std::move(values);
    return Add(std::move(p), Signed(member));
  }
  FieldBindings& Radio(std::vector<int> ids, Access<int64_t> access, std::vector<int64_t> values = {},
                       std::string name = {}) {
    FieldParams p = Params(ids.empty() ? 0 : ids.front(), FieldKind::Radio, std::move(name));
    p.ids = std::move(ids);
    p.values = std::move(values);
    return Add(std::move(p), field_detail::AccessSlot(std::move(access)));
  }
  template <class M>
  FieldBindings& MaskBit(int id, M R::*mask, unsigned bit, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    FieldParams p = Params(id, FieldKind::MaskBit, std::move(name));
    p.bit = bit;
    return Add(std::move(p), Unsigned(mask));
  }

  // ---- Addresses, times, dates ----
  template <class M>
  FieldBindings& IpAddress(int id, M R::*member, std::string name = {}) {
    static_assert(field_detail::kIntegral<M> && sizeof(M) >= 4);
    return Add(Params(id, FieldKind::IpAddress, std::move(name)), Unsigned(member));
  }
  // An address kept as dotted text in a fixed field ("" and text that is no address read as 0).
  template <class C, size_t N>
  FieldBindings& IpAddress(int id, C (R::*member)[N], std::string name = {}) {
    static_assert(sizeof(C) == 1 && N >= 16, "dotted text needs 16 bytes");
    return Add(Params(id, FieldKind::IpAddress, std::move(name)),
               field_detail::TextSlot(member, field_detail::Stored::Dotted, kUnsignedValue));
  }
  template <class M>
  FieldBindings& Time(int id, M R::*secondsOfDay, std::string name = {}) {
    return Add(Params(id, FieldKind::Time, std::move(name)), Signed(secondsOfDay));
  }
  FieldBindings& Time(int id, Access<int64_t> access, std::string name = {}) {
    return Add(Params(id, FieldKind::Time, std::move(name)), field_detail::AccessSlot(std::move(access)));
  }
  template <class M>
  FieldBindings& Date(int id, M R::*yyyymmdd, std::string name = {}) {
    return Add(Params(id, FieldKind::Date, std::move(name)), Signed(yyyymmdd));
  }

  // ---- Values outside the record (a dialog's own members) ----
  static Access<std::string> Bind(std::string& variable) {
    return {[&variable](const R&) { return variable; }, [&variable](R&, const std::string& v) { variable = v; }};
  }
  template <class M>
  static std::enable_if_t<field_detail::kIntegral<M> && std::is_signed_v<M>, Access<int64_t>> Bind(M& variable) {
    return {[&variable](const R&) { return static_cast<int64_t>(variable); },
            [&variable](R&, const int64_t& v) { variable = static_cast<M>(v); }};
  }
  template <class M>
  static std::enable_if_t<field_detail::kIntegral<M> && std::is_unsigned_v<M>, Access<uint64_t>> Bind(M& variable) {
    return {[&variable](const R&) { return static_cast<uint64_t>(variable); },
            [&variable](R&, const uint64_t& v) { variable = static_cast<M>(v); }};
  }
  static Access<double> Bind(double& variable) {
    return {[&variable](const R&) { return variable; }, [&variable](R&, const double& v) { variable = v; }};
  }
  FieldBindings& Double(int id, Access<double> access, std::string name = {}) {
    return Add(Params(id, FieldKind::Double, std::move(name)), field_detail::AccessSlot(std::move(access)));
  }
  FieldBindings& UInt(int id, Access<uint64_t> access, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.umax = std::numeric_limits<uint32_t>::max();
    return Add(std::move(p), field_detail::AccessSlot(std::move(access)));
  }
  FieldBindings& Int(int id, Access<int64_t> access, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::Int, std::move(name));
    p.min = std::numeric_limits<int32_t>::min();
    p.max = std::numeric_limits<int32_t>::max();
    return Add(std::move(p), field_detail::AccessSlot(std::move(access)));
  }

  // The last binding keeps the stored value for a value it refuses, or clamps a number
  // outside its range, instead of stopping the read.
  FieldBindings& Keep() { return OnBad(BadValue::Keep); }
  FieldBindings& Clamp() { return OnBad(BadValue::Clamp); }
  FieldBindings& OnBad(BadValue rule) {
    if (!bindings_.empty()) bindings_.back().params.onBad = rule;
    return *this;
  }

  // Adds a binding as it stands. A field whose value type does not fit the kind is a
  // programming error: it is never shown or read, and logged.
  FieldBindings& Add(Binding binding) {
    bindings_.push_back(std::move(binding));
    return *this;
  }

  const std::vector<Binding>& Bindings() const { return bindings_; }
  size_t Size() const { return bindings_.size(); }

  // Every field into its control. Returns how many were shown.
  int Show(CDialogControls& controls, const R& record) const {
    int shown = 0;
    for (const Binding& b : bindings_) {
      if (field_detail::ShowValue(controls, b.params, b.Get(record))) ++shown;
    }
    return shown;
  }

  // Every control into the record, all or nothing: the first refused value is returned and
  // the record keeps every field.
  FieldError Read(const CDialogControls& controls, R& record) const {
    std::vector<std::pair<const Binding*, FieldValue>> taken;
    taken.reserve(bindings_.size());
    for (const Binding& b : bindings_) {
      FieldValue value;
      bool present = true;
      FieldError error = field_detail::ReadValue(controls, b.params, b.Get(record), value, &present);
      if (error) return error;
      if (present) taken.emplace_back(&b, std::move(value));
    }
    for (auto& [b, value] : taken) {
      // A mask bit joins the bits earlier bindings of the same mask have just written.
      if (b->params.kind == FieldKind::MaskBit) {
        bool present = true;
        field_detail::ReadValue(controls, b->params, b->Get(record), value, &present);
      }
      b->Set(record, value);
    }
    return {};
  }

  // The framework's form: save false shows, save true reads.
  FieldError UpdateData(CDialogControls& controls, R& record, bool save) const {
    if (save) return Read(controls, record);
    Show(controls, record);
    return {};
  }

 private:
  FieldBindings& Add(FieldParams params, field_detail::FieldSlot slot) {
    bindings_.emplace_back(std::move(params), std::move(slot));
    return *this;
  }

  static FieldParams Params(int id, FieldKind kind, std::string name, size_t maxBytes = 0) {
    FieldParams p;
    p.id = id;
    p.kind = kind;
    p.name = std::move(name);
    p.maxBytes = maxBytes;
    return p;
  }
  static FieldParams Ranged(int id, FieldKind kind, std::string name, int64_t min, int64_t max) {
    FieldParams p = Params(id, kind, std::move(name));
    p.ranged = true;
    p.min = min;
    p.max = max;
    return p;
  }

  // Indices into FieldValue.
  static constexpr size_t kTextValue = 0, kSignedValue = 1, kUnsignedValue = 2, kDoubleValue = 3;

  template <class M>
  static field_detail::FieldSlot Signed(M R::*member) {
    static_assert(!std::is_floating_point_v<M>, "selections and integers over whole numbers");
    return field_detail::MemberSlot(member, kSignedValue);
  }
  template <class M>
  static field_detail::FieldSlot Unsigned(M R::*member) {
    static_assert(field_detail::kIntegral<M>);
    return field_detail::MemberSlot(member, kUnsignedValue);
  }
  template <class M>
  static field_detail::FieldSlot Floating(M R::*member) {
    return field_detail::MemberSlot(member, kDoubleValue);
  }

  std::vector<Binding> bindings_;
};

}  // namespace tavix::ui
