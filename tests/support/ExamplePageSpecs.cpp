/*
 * Builds three example pages and, for each, the bytes of a record to load into it. Every page
 * pairs two descriptions: field bindings that tie control ids to record members with their limits,
 * and a lambda that lays out the dialog template through Rows. The control ids are the only link
 * between the two, so an id must appear in both. Rows keeps a running y, so the order of its calls
 * is the order on screen, and Done comes last because it sets the height. The byte images follow
 * the packed layouts declared in the header and must change with them.
 */
#include "tests/support/ExamplePageSpecs.h"

#include <string>
#include <utility>
#include <vector>

#include "ui/kit/TemplateRows.h"

namespace tavix::test {
namespace {

using ui::ControlSpec;
using ui::CtrlKind;
using ui::CtrlStyle;
using ui::DialogTemplate;

// Rows of a label and its control, 16 dialog units apart.
struct Rows {
  // Labels start at 8 and are 72 wide, fields start at 84 and are 120 wide. The controls passed to
  // Done repeat these numbers by hand, so a change here has to be made there too.
  static constexpr ui::RowLayout kLayout{8, 72, 84, 120};
  DialogTemplate page;
  int y = 8;

  // Relies on AddRow leaving the field's control last in the list, since the kind is then set on
  // the last control. The first row lies at y 8, the second at 24.
  void Row(const std::string& label, int id, CtrlKind kind, const std::string& caption = {}) {
    ui::AddRow(page, kLayout, y, {0, label, id, 0, caption});
    page.controls.back().kind = kind;
    y += 16;
  }
  // Buttons of one kind side by side, `pitch` units apart, after a label; radio buttons
  // make one group.
  void Buttons(const std::string& label, const std::vector<std::pair<int, std::string>>& buttons, CtrlKind kind,
               int pitch) {
    page.controls.push_back({0, CtrlKind::Static, label, kLayout.labelX, y + kLayout.labelDy, kLayout.labelCx,
                             kLayout.labelCy, 0});
    std::vector<ui::Button> row;
    for (const auto& [id, text] : buttons) {
      // Only the first radio button, added while the row is still empty, carries GroupStart; the
      // others join its group. Check boxes get no group style.
      const uint32_t style = kind == CtrlKind::RadioButton && row.empty() ? CtrlStyle::GroupStart : 0;
      row.emplace_back(id, text, style, kind);
    }
    // A button is 2 units narrower than the pitch, which leaves the gap. With four buttons at
    // pitch 58 they start at 84, 142, 200 and 258, and the last ends at 314, inside the page's
    // 324.
    ui::AddButtons(page, {kLayout.fieldX, y, pitch - 2, 12, pitch}, row);
    y += 16;
  }
  // A control under the rows, then the page's height to fit.
  DialogTemplate Done(const ControlSpec& last) {
    page.controls.push_back(last);
    // The pages start with a height of 0 and get the real one here, from the last control plus a
    // margin of 8. On the title page five rows bring y to 88, so the height is 88 + 12 + 8 = 108.
    page.cy = last.y + last.cy + 8;
    return page;
  }
};

}  // namespace

ui::PageSpec ExampleTitlePage() {
  ui::FieldBindings<ExampleTitleRecord> f;
  // The name is limited to 16 bytes although its field holds 32. The radio binding has an empty
  // value list, so the record stores the button's place in the id list: position 2 is
  // kTitleBottomLeft, and reordering the ids would change what stored records mean. The reserved
  // byte has no binding.
  f.Text(kTitleName, &ExampleTitleRecord::name, 16, "name")
      .Int(kTitleOffset, &ExampleTitleRecord::offsetX, -100, 100, "offset")
      .UInt(kTitlePort, &ExampleTitleRecord::port, 1, 65535, "port")
      .Check(kTitleShown, &ExampleTitleRecord::shown, "shown")
      .ComboIndex(kTitleLanguage, &ExampleTitleRecord::language, 0, "language")
      .Radio({kTitleTopLeft, kTitleTopRight, kTitleBottomLeft, kTitleBottomRight}, &ExampleTitleRecord::position, {},
             "position");
  return ui::PageSpec::Of(
      "title",
      [] {
        Rows r{{"Title", 324, 0, {}}};
        r.Row("Name:", kTitleName, CtrlKind::Edit);
        r.Row("Offset:", kTitleOffset, CtrlKind::Edit);
        r.Row("Port:", kTitlePort, CtrlKind::Edit);
        // The order of these items is the meaning of the stored language, which is bound by index:
        // 1 is Deutsch.
        r.Row("Language:", kTitleLanguage, CtrlKind::ComboDropList, "English|Deutsch|Français");
        r.Buttons("Position:",
                  {{kTitleTopLeft, "Top left"},
                   {kTitleTopRight, "Top right"},
                   {kTitleBottomLeft, "Bottom left"},
                   {kTitleBottomRight, "Bottom right"}},
                  CtrlKind::RadioButton, 58);
        return r.Done({kTitleShown, CtrlKind::CheckBox, "Show the title", 84, r.y, 120, 12, 0});
      },
      f);
}

ui::PageSpec ExampleNetworkPage() {
  ui::FieldBindings<ExampleNetworkRecord> f;
  // The mode's values run parallel to its ids, so the record holds 1, 2 or 4 instead of a
  // position: a stored 2 selects kNetStatic.
  f.IpAddress(kNetAddress, &ExampleNetworkRecord::address, "address")
      .IpAddress(kNetGateway, &ExampleNetworkRecord::gateway, "gateway")
      .UInt(kNetMtu, &ExampleNetworkRecord::mtu, 576, 1500, "MTU")
      .Int(kNetTimeZone, &ExampleNetworkRecord::timeZone, -12, 14, "time zone")
      .ComboData(kNetBitRate, &ExampleNetworkRecord::bitRate, "bit rate")
      .Radio({kNetDhcp, kNetStatic, kNetPppoe}, &ExampleNetworkRecord::mode, {1, 2, 4}, "mode")
      .Check(kNetKeepAlive, &ExampleNetworkRecord::keepAlive, "keep alive")
      .Text(kNetHost, &ExampleNetworkRecord::host, 23, "host name");
  ui::PageSpec spec = ui::PageSpec::Of(
      "network",
      [] {
        Rows r{{"Network", 324, 0, {}}};
        r.Buttons("Mode:", {{kNetDhcp, "DHCP"}, {kNetStatic, "Static"}, {kNetPppoe, "PPPoE"}}, CtrlKind::RadioButton,
                  46);
        r.Row("Address:", kNetAddress, CtrlKind::IpAddress);
        r.Row("Gateway:", kNetGateway, CtrlKind::IpAddress);
        r.Row("MTU:", kNetMtu, CtrlKind::Edit);
        r.Row("Time zone:", kNetTimeZone, CtrlKind::Edit);
        // No items are given here, because the list comes from the spec's itemData below.
        r.Row("Bit rate:", kNetBitRate, CtrlKind::ComboDropList);
        r.Row("Host name:", kNetHost, CtrlKind::Edit);
        return r.Done({kNetKeepAlive, CtrlKind::CheckBox, "Keep the link alive", 84, r.y, 120, 12, 0});
      },
      f);
  // Pairs each text with the number the record stores, so 1024 shows as "1 Mbit/s" whatever its
  // place in the list. The numbers must fit the record's 16-bit bitRate.
  spec.itemData = {{kNetBitRate, {{"256 kbit/s", 256}, {"512 kbit/s", 512}, {"1 Mbit/s", 1024}, {"2 Mbit/s", 2048}}}};
  return spec;
}

ui::PageSpec ExampleSchedulePage() {
  ui::FieldBindings<ExampleScheduleRecord> f;
  f.Time(kPlanStart, &ExampleScheduleRecord::start, "start")
      .Time(kPlanEnd, &ExampleScheduleRecord::end, "end")
      .Date(kPlanFirstDay, &ExampleScheduleRecord::firstDay, "first day");
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // Check box kPlanSunday + day stands for bit `day` of the mask, so the seven ids must stay
  // consecutive and begin with Sunday. Monday to Friday are bits 1 to 5, which make 0x3E. Bits 7
  // and up have no binding.
  for (unsigned day = 0; day < 7; ++day) {
    f.MaskBit(kPlanSunday + static_cast<int>(day), &ExampleScheduleRecord::days, day, kDays[day]);
  }
  // The week start's values follow the order of the combo's items "Sunday|Monday": the first item
  // stores 7, the second 1. Changing one list means changing the other.
  f.Double(kPlanSensitivity, &ExampleScheduleRecord::sensitivity, 0.0, 100.0, "sensitivity")
      .Int(kPlanPriority, &ExampleScheduleRecord::priority, -5, 5, "priority")
      .ComboValues(kPlanWeekStart, &ExampleScheduleRecord::weekStart, {7, 1}, "week start");
  return ui::PageSpec::Of(
      "schedule",
      [] {
        Rows r{{"Schedule", 324, 0, {}}};
        r.Row("Start:", kPlanStart, CtrlKind::DateTimePicker);
        r.Row("End:", kPlanEnd, CtrlKind::DateTimePicker);
        r.Row("First day:", kPlanFirstDay, CtrlKind::DateTimePicker);
        r.Buttons("Days:",
                  {{kPlanSunday, "Su"},
                   {kPlanSunday + 1, "Mo"},
                   {kPlanSunday + 2, "Tu"},
                   {kPlanSunday + 3, "We"},
                   {kPlanSunday + 4, "Th"},
                   {kPlanSunday + 5, "Fr"},
                   {kPlanSaturday, "Sa"}},
                  CtrlKind::CheckBox, 26);
        r.Row("Sensitivity:", kPlanSensitivity, CtrlKind::Edit);
        r.Row("Priority:", kPlanPriority, CtrlKind::Edit);
        // Done adds a single control, so the label beside it is placed first, on the same y and
        // with the numbers of kLayout.
        r.page.controls.push_back({0, CtrlKind::Static, "Week starts:", 8, r.y + 2, 72, 10, 0});
        return r.Done({kPlanWeekStart, CtrlKind::ComboDropList, "Sunday|Monday", 84, r.y, 120, 12, 0});
      },
      f);
}

// The images below are written by hand from the record layouts: little-endian words.

ui::RecordBytes ExampleTitleBytes() {
  ui::RecordBytes b = {
      'E', 'i', 'n', 'f', 'a', 'h', 'r', 't', ' ', 'S', 0xC3, 0xBC, 'd',  // name "Einfahrt Süd"
  };
  // The name takes 13 bytes, as its ü is two in UTF-8. Padding to 32 puts the next byte at the
  // offset of offsetX; the eight bytes that follow complete the 40 of the record.
  b.resize(32, 0x00);
  const uint8_t rest[] = {
      0xEC, 0xFF,  // offsetX -20
      0x40, 0x1F,  // port 8000
      0x01,        // shown
      0x01,        // language 1 "Deutsch"
      0x02,        // position 2 bottom left
      0x5A,        // reserved: the device's own byte
  };
  b.insert(b.end(), std::begin(rest), std::end(rest));
  return b;
}

ui::RecordBytes ExampleNetworkBytes() {
  ui::RecordBytes b = {
      0x40, 0x01, 0xA8, 0xC0,                                    // address 192.168.1.64
      '1', '9', '2', '.', '1', '6', '8', '.', '1', '.', '1', 0,  // gateway "192.168.1.1"
      0, 0, 0, 0,                                                // (gateway padding)
      0xDC, 0x05, 0x00, 0x00,                                    // MTU 1500
      0xFB, 0xFF, 0xFF, 0xFF,                                    // time zone -5
      0x00, 0x04,                                                // bit rate 1024
      0x02,                                                      // mode 2 static
      0x00,                                                      // keep alive off
      'd', 'v', 'r', '-', 'h', 'o', 'f',                         // host "dvr-hof"
  };
  // The host begins at offset 32; its 7 characters are followed by 17 zeros up to the record's 56
  // bytes.
  b.resize(56, 0x00);
  return b;
}

ui::RecordBytes ExampleScheduleBytes() {
  // All 28 bytes are written out, so nothing is padded. The double starts at offset 16, right
  // after the four 32-bit words.
  return {
      0x88, 0x77, 0x00, 0x00,                          // start 08:30:00 (30600 s)
      0xBA, 0xF9, 0x00, 0x00,                          // end 17:45:30 (63930 s)
      0x63, 0x29, 0x35, 0x01,                          // first day 2026-12-19 (20261219)
      0x3E, 0x00, 0x00, 0x80,                          // days Monday..Friday, bit 31 the device's
      0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x4F, 0x40,  // sensitivity 62.5
      0xFE,                                            // priority -2
      0x01,                                            // week starts Monday
      0xA5, 0x5A,                                      // reserved
  };
}

}  // namespace tavix::test
