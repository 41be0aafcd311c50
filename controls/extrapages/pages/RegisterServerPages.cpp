// Registration server records: the 740-byte record of type 4 and its extension of type 36
// with a register mode and a setup server, whose mode shows one group of fields or the
// other.
#include <algorithm>
#include <vector>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/RegistrationPages.h"

namespace tavix::extrapages {

namespace {

// Builds two registration pages from tables: one row gives a field's caption, ids, offset and
// limit, and both the record binding (Bind) and the layout (AddRows) walk it, so a new row gets
// both. Form decides how a field is bound and drawn. ServerSpec binds the common fields for both
// pages, and RegisterModeSpec adds the mode list and the extension. On that page ApplyMode shows
// and enables groups of controls, after a successful read and again when the mode selection
// changes.
enum class Form { Text, Password, Port, Word, Switch };

// A field of the 740-byte record: its control, its label's, where it is and its limit.
struct ServerField {
  const char* label;
  int id;
  // 0 for a check box, which carries its own caption; RegistrationGroup skips the zeros.
  int labelId;
  Form form;
  size_t offset;
  // Only the text forms use it. Bind gives the other forms a fixed size, so a record member that
  // changes its type needs another form as well.
  size_t width;
  // For ports this is the smallest value allowed, with 65535 as the largest: Company ID has 0 and
  // takes 0 to 65535, TCP Port has 1 and refuses 0.
  size_t limit;       // texts: most bytes; words: the largest value
  const char* unit;   // a text after the field
  int unitId;
};

#define AT(f) offsetof(reg::RegisterServerRecord, f)
#define WIDTH(f) sizeof(reg::RegisterServerRecord::f)

const std::vector<ServerField>& ServerFields() {
  // Built on first use and kept for the life of the program, so the returned reference stays valid
  // and the hooks and template lambdas can call this at any time.
  static const std::vector<ServerField> fields = {
      {"Company ID", 1577, 325, Form::Port, AT(companyId), WIDTH(companyId), 0, nullptr, 0},
      {"Device No.", 1591, 326, Form::Text, AT(deviceNo), WIDTH(deviceNo), 31, nullptr, 0},
      {"Device Name", 1593, 327, Form::Text, AT(deviceName), WIDTH(deviceName), 15, nullptr, 0},
      {"VAP Path", 1594, 328, Form::Text, AT(vapPath), WIDTH(vapPath), 31, nullptr, 0},
      {"TCP Port", 1403, 329, Form::Port, AT(tcpPort), WIDTH(tcpPort), 1, nullptr, 0},
      {"UDP Port", 1595, 330, Form::Port, AT(udpPort), WIDTH(udpPort), 1, nullptr, 0},
      {"CS Enable", 1596, 0, Form::Switch, AT(csEnable), WIDTH(csEnable), 0, nullptr, 0},
      {"CS IP", 290, 331, Form::Text, AT(csIp), WIDTH(csIp), 63, nullptr, 0},
      {"CS Port", 1598, 332, Form::Port, AT(csPort), WIDTH(csPort), 1, nullptr, 0},
      {"Alive Enable", 1599, 0, Form::Switch, AT(aliveEnable), WIDTH(aliveEnable), 0, nullptr, 0},
      {"Alive IP", 291, 333, Form::Text, AT(aliveIp), WIDTH(aliveIp), 63, nullptr, 0},
      {"Alive Port", 1601, 334, Form::Port, AT(alivePort), WIDTH(alivePort), 1, nullptr, 0},
      {"Alive Interval", 1602, 335, Form::Word, AT(aliveInterval), WIDTH(aliveInterval), 65535, "sec.", 353},
      {"Reg Enable", 1603, 0, Form::Switch, AT(regEnable), WIDTH(regEnable), 0, nullptr, 0},
      {"Reg IP", 292, 336, Form::Text, AT(regIp), WIDTH(regIp), 63, nullptr, 0},
      {"Reg Port", 1605, 337, Form::Port, AT(regPort), WIDTH(regPort), 1, nullptr, 0},
      {"Reg Time", 1606, 340, Form::Word, AT(regTime), WIDTH(regTime), 65535, "hr.", 354},
      {"Authorize IP", 293, 341, Form::Text, AT(authIp), WIDTH(authIp), 63, nullptr, 0},
      {"Authorize Port", 1609, 342, Form::Port, AT(authPort), WIDTH(authPort), 1, nullptr, 0},
      {"Authorize Name", 1610, 343, Form::Text, AT(authName), WIDTH(authName), 31, nullptr, 0},
      {"Authorize Password", 1611, 344, Form::Password, AT(authPassword), WIDTH(authPassword), 35, nullptr, 0},
      {"ACS IP", 294, 345, Form::Text, AT(acsIp), WIDTH(acsIp), 63, nullptr, 0},
      {"ACS Port", 1613, 346, Form::Port, AT(acsPort), WIDTH(acsPort), 1, nullptr, 0},
      {"ACS Username", 1614, 347, Form::Text, AT(acsUser), WIDTH(acsUser), 31, nullptr, 0},
      {"ACS Password", 1615, 348, Form::Password, AT(acsPassword), WIDTH(acsPassword), 35, nullptr, 0},
      {"Updata", 1616, 0, Form::Switch, AT(update), WIDTH(update), 0, nullptr, 0},
      {"Updata Interval", 1617, 349, Form::Word, AT(updateInterval), WIDTH(updateInterval), 65535, "Min.", 355},
      {"CoordinateGPS", 1618, 350, Form::Text, AT(gps), WIDTH(gps), 63, nullptr, 0},
      {"Device Positon", 1620, 351, Form::Text, AT(position), WIDTH(position), 31, nullptr, 0},
      {"ConnPass", 1621, 352, Form::Text, AT(connPass), WIDTH(connPass), 35, nullptr, 0},
  };
  return fields;
}

#undef AT
#undef WIDTH
// From here to the end the macros mean the extended record, and RegisterModeSpec relies on that
// for the mode field.
#define AT(f) offsetof(reg::RegisterModeRecord, f)
#define WIDTH(f) sizeof(reg::RegisterModeRecord::f)

// The extension of type 36.
const std::vector<ServerField>& ModeFields() {
  static const std::vector<ServerField> fields = {
      {"Setup Ip", 1622, 360, Form::Text, AT(setupIp), WIDTH(setupIp), 63, nullptr, 0},
      {"Setup Port", 1619, 361, Form::Word, AT(setupPort), WIDTH(setupPort), 65536, nullptr, 0},
      {"WorkOrder No", 1623, 362, Form::Text, AT(workOrder), WIDTH(workOrder), 63, nullptr, 0},
      {"QRS IP", 410, 409, Form::Text, AT(qrsIp), WIDTH(qrsIp), 63, nullptr, 0},
      {"QRS Port", 412, 411, Form::Port, AT(qrsPort), WIDTH(qrsPort), 1, nullptr, 0},
      {"QRS Path", 408, 407, Form::Text, AT(qrsPath), WIDTH(qrsPath), 32, nullptr, 0},
  };
  return fields;
}

void Bind(ui::RecordFields& fields, const ServerField& f) {
  switch (f.form) {
    case Form::Text:
    // A password is bound just like a text; only the edit style set in AddRows differs.
    case Form::Password: fields.Text(f.id, f.offset, f.width, f.limit, TextFill::OverPrevious, f.label); break;
    case Form::Port: fields.U16(f.id, f.offset, f.limit, 65535, f.label); break;
    case Form::Word: fields.U32(f.id, f.offset, 0, f.limit, f.label); break;
    case Form::Switch: fields.Check(f.id, f.offset, 1, f.label); break;
  }
}

// The rows of the fields in columns of `perColumn`.
void AddRows(ui::FormBuilder& form, const std::vector<ServerField>& fields, int x, int y, int perColumn, int columnCx) {
  int row = 0;
  for (const ServerField& f : fields) {
    // A new column starts whenever the current one is full. With x 8, 12 rows a column and a width
    // of 160, the 30 server fields fall into columns at 8, 168 and 328, the last holding six.
    if (row % perColumn == 0) form.Column(x + columnCx * (row / perColumn), y, 72, 58);
    if (f.form == Form::Switch) {
      form.CheckRow(f.id, f.label);
    } else {
      form.Field({f.label, f.id, CtrlKind::Edit, f.form == Form::Password ? CtrlStyle::Password : 0u, f.labelId});
      if (f.unit) form.Unit(f.unitId, f.unit);
    }
    ++row;
  }
}

PlatformPageSpec ServerSpec(const PageType& row, size_t size) {
  PlatformPageSpec spec = RegistrationBase(row, size);
  ui::RecordFields fields(spec.page.fields);
  // These offsets come from RegisterServerRecord even when size is that of RegisterModeRecord, so
  // the longer record must begin with the same layout.
  for (const ServerField& f : ServerFields()) Bind(fields, f);
  return spec;
}

// What the register modes show and enable.
const std::vector<int> kSetupGroup = {362, 360, 361, 329, 330, 328, 407, 1623, 1622, 1619, 1403, 1595, 1594, 408};
// The first line holds the fields that stay enabled in mode 1, the second their labels in the same
// order: 326 belongs to 1591, 329 to 1403. A field added to one line needs its label in the other.
const std::vector<int> kDynamicEnabled = {1591, 1403, 1595, 1594, 1621, 410, 412, 408,
                                          326,  329,  330,  328,  352,  409, 411, 407};

std::vector<int> RegistrationGroup() {
  // Starts with what the loop cannot supply: the three unit texts, and the QRS fields and labels,
  // which belong to the extension table. A new unit id has to be added here by hand, or its text
  // would stay visible in mode 2.
  std::vector<int> ids = {353, 354, 355, 409, 411, 407, 410, 412, 408};
  for (const ServerField& f : ServerFields()) {
    ids.push_back(f.id);
    if (f.labelId) ids.push_back(f.labelId);
  }
  return ids;
}

void ShowAll(CPlatformPage& page, const std::vector<int>& ids, bool show) {
  for (int id : ids) page.ShowItem(id, show);
}
void EnableAll(CPlatformPage& page, const std::vector<int>& ids, bool enable) {
  for (int id : ids) page.EnableItem(id, enable);
}

void ApplyMode(CPlatformPage& page, int mode) {
  static const std::vector<int> registration = RegistrationGroup();
  const int save = page.Spec().saveId;
  switch (mode) {
    case 0:
      // Hiding comes before showing because the groups overlap: ports, VAP path and QRS path are
      // in both. In the other order the shared controls would end up hidden.
      ShowAll(page, kSetupGroup, false);
      ShowAll(page, registration, true);
      EnableAll(page, registration, true);
      // Save is enabled only once a read has succeeded, so choosing a mode beforehand cannot open
      // the way to saving a record that was never loaded.
      page.EnableItem(save, page.ReadDone());
      break;
    case 1:
      ShowAll(page, kSetupGroup, false);
      ShowAll(page, registration, true);
      // Everything is disabled first and the few exceptions enabled after; reversed, the
      // exceptions would be lost.
      EnableAll(page, registration, false);
      EnableAll(page, kDynamicEnabled, true);
      break;
    case 2:
      ShowAll(page, registration, false);
      ShowAll(page, kSetupGroup, true);
      // Needed because a failed read disables the registration group, which includes controls that
      // this group shares.
      EnableAll(page, kSetupGroup, true);
      page.EnableItem(save, page.ReadDone());
      break;
    // Any other number, such as a mode value unknown to this page or no selection, leaves the
    // controls as they are.
    default: break;
  }
}

}  // namespace

PlatformPageSpec RegisterServerSpec(const PageType& row) {
  PlatformPageSpec spec = ServerSpec(row, sizeof(reg::RegisterServerRecord));
  spec.page.makeTemplate = [] {
    ui::FormBuilder form(490, 210);
    AddRows(form, ServerFields(), 8, 8, 12, 160);
    return form.Buttons(1, "Save", 2, "Refresh").Take();
  };
  return spec;
}

PlatformPageSpec RegisterModeSpec(const PageType& row) {
  namespace c = id::registerMode;
  PlatformPageSpec spec = ServerSpec(row, sizeof(reg::RegisterModeRecord));
  spec.page.makeTemplate = [] {
    ui::FormBuilder form(490, 250);
    form.Column(8, 8, 72, 110).Field({"Register Mode", c::kRegisterMode, CtrlKind::ComboDropList});
    AddRows(form, ServerFields(), 8, 28, 12, 160);
    std::vector<ServerField> extension = ModeFields();
    // The extension continues the third column at x 328, starting six rows down, just below the
    // last six server fields. One more server field would run into it, so the 6 has to follow the
    // table's length.
    AddRows(form, extension, 328, 28 + ui::FormBuilder::kStep * 6, 6, 160);
    return form.Buttons(1, "Save", 2, "Refresh").Take();
  };
  // The row order is part of the logic: row n stores the value n, so ApplyMode can take either the
  // mode from the record or the list's selected row. Reordering the texts would break both.
  spec.lists = {{c::kRegisterMode, {"Static Register Mode", "Dynamic Register Mode", "Init Mode"}}};
  ui::RecordFields fields(spec.page.fields);
  fields.List(c::kRegisterMode, AT(mode), WIDTH(mode), {{0, 1, 2}}, "Register Mode");
  for (const ServerField& f : ModeFields()) Bind(fields, f);
  spec.hooks.afterRead = [](CPlatformPage& page, bool read) {
    if (!read) {
      // After a failed read the fields hold no device values, so they are disabled and the mode is
      // not applied.
      EnableAll(page, RegistrationGroup(), false);
      return;
    }
    // The mode is taken from the record's bytes, lowest byte first, and not from the list.
    ApplyMode(page, static_cast<int>(ui::ReadLe(page.Record(), AT(mode), WIDTH(mode))));
  };
  spec.hooks.command = [](CPlatformPage& page, int id, int code) {
    if (id == c::kRegisterMode && code == ui::CDialogControls::kSelChange)
      ApplyMode(page, page.GetCurSel(c::kRegisterMode));
  };
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages
