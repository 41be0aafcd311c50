// Every platform page's binding rows lie inside its record, and no two rows share a byte:
// each row stores values into records longer than its page's record, and the bytes it
// changes all lie before that record's end. Per-entry rows are placed at the last entry.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "controls/extrapages/PlatformPageSpec.h"
#include "controls/extrapages/model/PageTypes.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "controls/extrapages/pages/RegistrationPages.h"

namespace tavix::extrapages::test {
namespace page_spec_bounds_test {
namespace {

using Bytes = ui::RecordBytes;
constexpr size_t kSlack = 256;

// Values to store: what the field reads from a record of 0x31s, an
// address of 1.2.3.4, or a list's first entries.
std::vector<ui::FieldValue> ProbeValues(const ui::FieldBinding<Bytes>& field, size_t size) {
  const ui::FieldValue read = field.Get(Bytes(size + kSlack, 0x31));
  auto as = [&read](int64_t number) -> ui::FieldValue {
    if (std::holds_alternative<uint64_t>(read)) return static_cast<uint64_t>(number);
    return number;
  };
  if (field.params.kind == ui::FieldKind::IpAddress) return {as(0x01020304)};
  if (field.params.kind == ui::FieldKind::ComboIndex) return {as(0), as(1), as(2)};
  return {read};
}

// The bytes one field changes when it stores those values over a record of zeros and
// over one of 0xFFs.
std::vector<size_t> TouchedBytes(const ui::FieldBinding<Bytes>& field, size_t size) {
  std::vector<bool> changed(size + kSlack, false);
  for (const ui::FieldValue& value : ProbeValues(field, size)) {
    for (uint8_t fill : {uint8_t{0}, uint8_t{0xFF}}) {
      Bytes written(size + kSlack, fill);
      field.Set(written, value);
      for (size_t i = 0; i < written.size(); ++i) changed[i] = changed[i] || written[i] != fill;
    }
  }
  std::vector<size_t> touched;
  for (size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]) touched.push_back(i);
  }
  return touched;
}

void ExpectFieldsInside(const PlatformPageSpec& spec) {
  SCOPED_TRACE("type " + std::to_string(spec.type));
  const size_t size = spec.page.recordSize;
  ASSERT_GT(size, 0u);
  ASSERT_FALSE(spec.page.fields.Bindings().empty());
  if (spec.entries && spec.entries->capacity > 0) *spec.current = spec.entries->capacity - 1;
  std::map<size_t, int> owner;  // byte -> control id of the field that wrote it
  for (const auto& field : spec.page.fields.Bindings()) {
    const int id = field.params.id;
    const std::vector<size_t> touched = TouchedBytes(field, size);
    EXPECT_FALSE(touched.empty()) << "control " << id << " writes nothing";
    for (size_t at : touched) {
      if (at >= size) {
        ADD_FAILURE() << "control " << id << " writes past the record, at " << at;
        break;
      }
      const auto [it, fresh] = owner.emplace(at, id);
      EXPECT_TRUE(fresh) << "controls " << it->second << " and " << id << " share byte " << at;
      if (!fresh) break;
    }
  }
}

TEST(PageSpecBoundsTest, AccessPageFieldsLieInsideTheirRecords) {
  const int types[] = {3, 5, 6, 7, 8, 9, 10, 11, 13, 26, 28, 29, 30, 32, 34, 37, 38, 39, 40, 44, 45};
  for (int type : types) {
    const std::optional<PlatformPageSpec> spec = access::AccessPageSpec(type);
    ASSERT_TRUE(spec.has_value()) << type;
    ExpectFieldsInside(*spec);
  }
  EXPECT_FALSE(access::AccessPageSpec(1).has_value());
}

TEST(PageSpecBoundsTest, RegistrationPageFieldsLieInsideTheirRecords) {
  const std::pair<int, PlatformPageSpec (*)(const PageType&)> makers[] = {
      {2, ChannelUaSpec},      {4, RegisterServerSpec}, {12, ManageAddressSpec}, {14, NatAddressSpec},
      {15, NetLoginSpec},      {31, ChannelUaTextSpec}, {33, ChannelIpListSpec}, {36, RegisterModeSpec},
      {41, AutoRegisterSpec},  {42, CameraIdSpec},      {47, ServerListSpec},    {48, GpsIntervalSpec},
      {49, SequenceNumSpec},   {50, FixedPuidSpec},     {51, EncoderSerialSpec}, {53, CpeGatewaySpec},
  };
  for (const auto& [type, make] : makers) {
    const PageType* row = FindPageType(type);
    ASSERT_NE(row, nullptr) << type;
    ExpectFieldsInside(make(*row));
  }
}

}  // namespace
}  // namespace page_spec_bounds_test
}  // namespace tavix::extrapages::test
