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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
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

template <class R, class T>
using FieldRef = std::variant<T R::*, FieldAccess<R, T>>;

template <class R>
struct FieldBinding {
  FieldParams params;
  std::variant<FieldRef<R, std::string>, FieldRef<R, int64_t>, FieldRef<R, uint64_t>, FieldRef<R, double>> field;

  FieldValue Get(const R& record) const {
    return std::visit(
        [&](const auto& ref) -> FieldValue {
          return std::visit(
              [&](const auto& r) -> FieldValue {
                if constexpr (std::is_member_object_pointer_v<std::decay_t<decltype(r)>>) {
                  return field_detail::LoadMember(record, r);
                } else {
                  return r.get(record);
                }
              },
              ref);
        },
        field);
  }

  void Set(R& record, const FieldValue& value) const {
    std::visit(
        [&](const auto& ref) {
          std::visit(
              [&](const auto& r) {
                using Ref = std::decay_t<decltype(r)>;
                if constexpr (std::is_member_object_pointer_v<Ref>) {
                  using T = std::decay_t<decltype(record.*r)>;
                  if (const T* v = std::get_if<T>(&value)) field_detail::StoreMember(record, r, *v);
                } else {
                  using T = std::decay_t<decltype(r.get(record))>;
                  if (const T* v = std::get_if<T>(&value)) r.set(record, *v);
                }
              },
              ref);
        },
        field);
  }
};

template <class R>
class FieldBindings {
 public:
  using Binding = FieldBinding<R>;
  template <class T>
  using Access = FieldAccess<R, T>;

  // ---- Text ----
  FieldBindings& Text(int id, std::string R::*member, size_t maxBytes = 0, std::string name = {}) {
    return Add(Params(id, FieldKind::Text, std::move(name), maxBytes), FieldRef<R, std::string>(member));
  }
  // A fixed text field of N bytes, read up to its first NUL; stored NUL-padded, at most
  // maxBytes bytes (by default N - 1, so that a NUL always ends it; at most N).
  template <class C, size_t N>
  FieldBindings& Text(int id, C (R::*member)[N], size_t maxBytes = N - 1, std::string name = {}) {
    static_assert(sizeof(C) == 1, "text fields are byte arrays");
    const size_t width = maxBytes < N ? maxBytes : N;
    return Add(Params(id, FieldKind::Text, std::move(name), width), FieldRef<R, std::string>(ArrayText(member)));
  }
  FieldBindings& Text(int id, Access<std::string> access, size_t maxBytes = 0, std::string name = {}) {
    return Add(Params(id, FieldKind::Text, std::move(name), maxBytes), FieldRef<R, std::string>(std::move(access)));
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
    return Add(std::move(p), FieldRef<R, int64_t>(Signed(member)));
  }
  template <class M>
  FieldBindings& Int(int id, M R::*member, int64_t min, int64_t max, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    return Add(Ranged(id, FieldKind::Int, std::move(name), min, max), FieldRef<R, int64_t>(Signed(member)));
  }
  FieldBindings& Int(int id, Access<int64_t> access, int64_t min, int64_t max, std::string name = {}) {
    return Add(Ranged(id, FieldKind::Int, std::move(name), min, max), FieldRef<R, int64_t>(std::move(access)));
  }
  template <class M>
  FieldBindings& UInt(int id, M R::*member, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.umax = static_cast<uint64_t>(std::numeric_limits<std::make_unsigned_t<M>>::max());
    return Add(std::move(p), FieldRef<R, uint64_t>(Unsigned(member)));
  }
  template <class M>
  FieldBindings& UInt(int id, M R::*member, uint64_t min, uint64_t max, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.ranged = true;
    p.umin = min;
    p.umax = max;
    return Add(std::move(p), FieldRef<R, uint64_t>(Unsigned(member)));
  }
  FieldBindings& UInt(int id, Access<uint64_t> access, uint64_t min, uint64_t max, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.ranged = true;
    p.umin = min;
    p.umax = max;
    return Add(std::move(p), FieldRef<R, uint64_t>(std::move(access)));
  }

  // ---- Floating point ----
  template <class M>
  FieldBindings& Double(int id, M R::*member, std::string name = {}) {
    static_assert(std::is_floating_point_v<M>);
    return Add(Params(id, FieldKind::Double, std::move(name)), FieldRef<R, double>(Floating(member)));
  }
  template <class M>
  FieldBindings& Double(int id, M R::*member, double min, double max, std::string name = {}) {
    static_assert(std::is_floating_point_v<M>);
    FieldParams p = Params(id, FieldKind::Double, std::move(name));
    p.ranged = true;
    p.dmin = min;
    p.dmax = max;
    return Add(std::move(p), FieldRef<R, double>(Floating(member)));
  }

  // ---- Boxes and selections (integer or bool members) ----
  template <class M>
  FieldBindings& Check(int id, M R::*member, std::string name = {}) {
    return Add(Params(id, FieldKind::Check, std::move(name)), FieldRef<R, int64_t>(Signed(member)));
  }
  FieldBindings& Check(int id, Access<int64_t> access, std::string name = {}) {
    return Add(Params(id, FieldKind::Check, std::move(name)), FieldRef<R, int64_t>(std::move(access)));
  }
  template <class M>
  FieldBindings& ComboIndex(int id, M R::*member, int64_t offset = 0, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::ComboIndex, std::move(name));
    p.offset = offset;
    return Add(std::move(p), FieldRef<R, int64_t>(Signed(member)));
  }
  template <class M>
  FieldBindings& ComboValues(int id, M R::*member, std::vector<int64_t> values, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::ComboIndex, std::move(name));
    p.values = std::move(values);
    return Add(std::move(p), FieldRef<R, int64_t>(Signed(member)));
  }
  FieldBindings& ComboIndex(int id, Access<int64_t> access, std::vector<int64_t> values, int64_t offset = 0,
                            std::string name = {}) {
    FieldParams p = Params(id, FieldKind::ComboIndex, std::move(name));
    p.values = std::move(values);
    p.offset = offset;
    return Add(std::move(p), FieldRef<R, int64_t>(std::move(access)));
  }
  template <class M>
  FieldBindings& ComboData(int id, M R::*member, std::string name = {}) {
    return Add(Params(id, FieldKind::ComboData, std::move(name)), FieldRef<R, int64_t>(Signed(member)));
  }
  // The group's buttons in order; the first id names the binding.
  template <class M>
  FieldBindings& Radio(std::vector<int> ids, M R::*member, std::vector<int64_t> values = {}, std::string name = {}) {
    FieldParams p = Params(ids.empty() ? 0 : ids.front(), FieldKind::Radio, std::move(name));
    p.ids = std::move(ids);
    p.values = std::move(values);
    return Add(std::move(p), FieldRef<R, int64_t>(Signed(member)));
  }
  FieldBindings& Radio(std::vector<int> ids, Access<int64_t> access, std::vector<int64_t> values = {},
                       std::string name = {}) {
    FieldParams p = Params(ids.empty() ? 0 : ids.front(), FieldKind::Radio, std::move(name));
    p.ids = std::move(ids);
    p.values = std::move(values);
    return Add(std::move(p), FieldRef<R, int64_t>(std::move(access)));
  }
  template <class M>
  FieldBindings& MaskBit(int id, M R::*mask, unsigned bit, std::string name = {}) {
    static_assert(field_detail::kIntegral<M>);
    FieldParams p = Params(id, FieldKind::MaskBit, std::move(name));
    p.bit = bit;
    return Add(std::move(p), FieldRef<R, uint64_t>(Unsigned(mask)));
  }

  // ---- Addresses, times, dates ----
  template <class M>
  FieldBindings& IpAddress(int id, M R::*member, std::string name = {}) {
    static_assert(field_detail::kIntegral<M> && sizeof(M) >= 4);
    return Add(Params(id, FieldKind::IpAddress, std::move(name)), FieldRef<R, uint64_t>(Unsigned(member)));
  }
  // An address kept as dotted text in a fixed field ("" and text that is no address read as 0).
  template <class C, size_t N>
  FieldBindings& IpAddress(int id, C (R::*member)[N], std::string name = {}) {
    static_assert(sizeof(C) == 1 && N >= 16, "dotted text needs 16 bytes");
    Access<std::string> text = ArrayText(member);
    Access<uint64_t> access{[text](const R& r) -> uint64_t { return field_detail::ParseDotted(text.get(r)); },
                            [text](R& r, const uint64_t& v) { text.set(r, field_detail::FormatDotted(static_cast<uint32_t>(v))); }};
    return Add(Params(id, FieldKind::IpAddress, std::move(name)), FieldRef<R, uint64_t>(std::move(access)));
  }
  template <class M>
  FieldBindings& Time(int id, M R::*secondsOfDay, std::string name = {}) {
    return Add(Params(id, FieldKind::Time, std::move(name)), FieldRef<R, int64_t>(Signed(secondsOfDay)));
  }
  FieldBindings& Time(int id, Access<int64_t> access, std::string name = {}) {
    return Add(Params(id, FieldKind::Time, std::move(name)), FieldRef<R, int64_t>(std::move(access)));
  }
  template <class M>
  FieldBindings& Date(int id, M R::*yyyymmdd, std::string name = {}) {
    return Add(Params(id, FieldKind::Date, std::move(name)), FieldRef<R, int64_t>(Signed(yyyymmdd)));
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
    return Add(Params(id, FieldKind::Double, std::move(name)), FieldRef<R, double>(std::move(access)));
  }
  FieldBindings& UInt(int id, Access<uint64_t> access, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::UInt, std::move(name));
    p.umax = std::numeric_limits<uint32_t>::max();
    return Add(std::move(p), FieldRef<R, uint64_t>(std::move(access)));
  }
  FieldBindings& Int(int id, Access<int64_t> access, std::string name = {}) {
    FieldParams p = Params(id, FieldKind::Int, std::move(name));
    p.min = std::numeric_limits<int32_t>::min();
    p.max = std::numeric_limits<int32_t>::max();
    return Add(std::move(p), FieldRef<R, int64_t>(std::move(access)));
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
  template <class V>
  FieldBindings& Add(FieldParams params, V ref) {
    Binding b;
    b.params = std::move(params);
    b.field = std::move(ref);
    bindings_.push_back(std::move(b));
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

  template <class M>
  static Access<int64_t> Signed(M R::*member) {
    return {[member](const R& r) { return static_cast<int64_t>(field_detail::LoadMember(r, member)); },
            [member](R& r, const int64_t& v) { field_detail::StoreMember(r, member, static_cast<M>(v)); }};
  }
  template <class M>
  static Access<uint64_t> Unsigned(M R::*member) {
    return {[member](const R& r) {
              return static_cast<uint64_t>(static_cast<std::make_unsigned_t<M>>(field_detail::LoadMember(r, member)));
            },
            [member](R& r, const uint64_t& v) { field_detail::StoreMember(r, member, static_cast<M>(v)); }};
  }
  template <class M>
  static Access<double> Floating(M R::*member) {
    return {[member](const R& r) { return static_cast<double>(field_detail::LoadMember(r, member)); },
            [member](R& r, const double& v) { field_detail::StoreMember(r, member, static_cast<M>(v)); }};
  }
  template <class C, size_t N>
  static Access<std::string> ArrayText(C (R::*member)[N]) {
    return {[member](const R& r) {
              const char* bytes = reinterpret_cast<const char*>(r.*member);
              size_t n = 0;
              while (n < N && bytes[n] != '\0') ++n;
              return std::string(bytes, n);
            },
            [member](R& r, const std::string& v) {
              char* bytes = reinterpret_cast<char*>(r.*member);
              std::memset(bytes, 0, N);
              std::memcpy(bytes, v.data(), v.size() < N ? v.size() : N);
            }};
  }

  std::vector<Binding> bindings_;
};

}  // namespace tavix::ui
