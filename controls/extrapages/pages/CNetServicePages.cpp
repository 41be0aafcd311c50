/*
 * Runs three independent pages that follow one pattern: read a record, show a few of its fields,
 * and write it back with just those fields changed. In each page read_ turns true at the first
 * good read and stays so, which means a later failed refresh still leaves Save usable on the last
 * good record. Saving works on local copies, and the members take the new values after the device
 * has accepted them. The port and logout pages keep their editable fields in a separate Values
 * struct, copied to and from the record.
 */
#include "controls/extrapages/pages/CNetServicePages.h"

#include <QApplication>
#include <cstring>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/NetFunctionPageParts.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::extrapages {

namespace {

namespace nf = devproto::netfunc;

// The three pages' look: 330 by 100, rows 22 apart.
ui::FormBuilder ServiceForm() { return ui::FormBuilder(330, 100, {2, 10, 13, 12, 80, 22}); }

ui::DialogTemplate DnsTemplate() {
  ui::FormBuilder f = ServiceForm();
  f.Column(16, 16, 74, 100)
      .Fields({{"DNS", CDnsPage::kPrimary, ui::CtrlKind::IpAddress, 0, CDnsPage::kPrimaryLabel},
               {"Second DNS", CDnsPage::kSecondary, ui::CtrlKind::IpAddress, 0, CDnsPage::kSecondaryLabel}});
  return netparts::SaveRefreshTemplate(f, "DNS Setting", CDnsPage::kSave, CDnsPage::kRefresh, 80);
}

ui::DialogTemplate PortTemplate() {
  using P = CPortEnablePage;
  ui::FormBuilder f = ServiceForm();
  f.Add(f.Check(P::kEnable, "Enable", {16, 16, 100}))
      .Column(16, 38, 74, 60, 14)
      .Field({"Port", P::kPort, ui::CtrlKind::Edit, 0, P::kPortLabel});
  return netparts::SaveRefreshTemplate(f, "Port", P::kSave, P::kRefresh, 80);
}

ui::DialogTemplate LogoutTemplate() {
  using P = CAutoLogoutPage;
  ui::FormBuilder f = ServiceForm();
  // The hint 0~120 is plain text, so a change to kMaxMinutes has to be made here as well.
  f.Add(f.Check(P::kEnable, "Enable", {16, 16, 100}))
      .Column(16, 38, 74, 40)
      .Field({"LOGOUT TIME", P::kTime, ui::CtrlKind::Edit, ui::CtrlStyle::Number, P::kTimeLabel})
      .Unit(P::kUnit, "M", 16, 4)
      .Add(f.Label(P::kHint, "0~120", {152, 38, 50}, ui::CtrlStyle::NoTranslate));
  return netparts::SaveRefreshTemplate(f, "Auto Logout", P::kSave, P::kRefresh, 80);
}

}  // namespace

// ---- DNS ----

CDnsPage::CDnsPage(CExtrapagesCtrl* control, QWidget* parent) : CInterPageDlg(DnsTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CDnsPage"));
  SetSaveButtons(kSave, kRefresh);
  for (int id : {kPrimary, kSecondary}) {
    if (auto* box = Item<ui::IpAddressEdit>(id)) box->SetFirstFieldRange(0, kFirstFieldMax);
  }
}

void CDnsPage::Load() {
  if (!Control()) return;
  devproto::net::DnsRecord read = record_;
  if (Control()->GetParm(nf::kDnsConfig, -1, &read, sizeof read) != 0) {
    record_ = read;
    read_ = true;
    const CPageHelper helper;
    // The length is capped at 16 because the text in the record may fill its field without a
    // closing NUL.
    helper.SetIPText(Item<ui::IpAddressEdit>(kPrimary), std::string(record_.primary, strnlen(record_.primary, 16)));
    helper.SetIPText(Item<ui::IpAddressEdit>(kSecondary), std::string(record_.secondary, strnlen(record_.secondary, 16)));
  }
  EnableItem(kSave, read_);
  SetChanged(false);
}

void CDnsPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kRefresh) Load();
  // Save needs an earlier good read; without it record_ would be all zeros, and the bytes the page
  // does not show would be sent as zeros.
  if (id != kSave || !Control() || !read_) return;
  // A box filled in part is refused; an empty one goes as "0.0.0.0".
  ui::FieldBindings<devproto::net::DnsRecord> bindings;
  bindings.IpAddress(kPrimary, &devproto::net::DnsRecord::primary).IpAddress(kSecondary, &devproto::net::DnsRecord::secondary);
  // The fields are read into a copy, so a refused field or a failed save leaves record_ at the
  // last known state.
  devproto::net::DnsRecord record = record_;
  if (!netparts::ReadFields(*this, bindings, record)) return;
  if (Control()->SaveParm(nf::kDnsConfig, -1, &record, sizeof record) == 0) return;
  record_ = record;
  SetChanged(false);
  StartSaveWait();
}

// ---- Port enable ----

namespace {
// Values is a private struct of the page, so a free function cannot name it. As a template
// parameter it is supplied by the page's own methods, which have access.
template <class V>
ui::FieldBindings<V> PortBindings() {
  ui::FieldBindings<V> b;
  b.Check(CPortEnablePage::kEnable, &V::enable).Int(CPortEnablePage::kPort, &V::port, 0, 65535);
  return b;
}
}  // namespace

CPortEnablePage::CPortEnablePage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(PortTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CPortEnablePage"));
  SetSaveButtons(kSave, kRefresh);
}

void CPortEnablePage::Load() {
  if (!Control()) return;
  nf::PortEnableRecord read{};
  if (Control()->GetParm(nf::kPortEnableConfig, -1, &read, sizeof read) != 0) {
    record_ = read;
    read_ = true;
    // memcpy moves the bytes without relying on the record's fields being aligned for a direct
    // int32_t access.
    std::memcpy(&values_.enable, &record_.enable, sizeof values_.enable);
    std::memcpy(&values_.port, &record_.port, sizeof values_.port);
  }
  // This runs after a failed read too, and then shows the last good values, or zeros if there has
  // been none.
  PortBindings<Values>().Show(*this, values_);
  EnableItem(kSave, read_);
  SetChanged(false);
}

void CPortEnablePage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kRefresh) Load();
  if (id != kSave || !Control() || !read_) return;
  // The typed values and the record are both prepared as copies and committed together below, so
  // values_ and record_ cannot drift apart when the save fails.
  Values values = values_;
  if (!netparts::ReadFields(*this, PortBindings<Values>(), values)) return;
  nf::PortEnableRecord record = record_;
  std::memcpy(&record.enable, &values.enable, sizeof values.enable);
  std::memcpy(&record.port, &values.port, sizeof values.port);
  if (Control()->SaveParm(nf::kPortEnableConfig, -1, &record, sizeof record) == 0) return;
  values_ = values;
  record_ = record;
  SetChanged(false);
  StartSaveWait();
}

// ---- Auto logout ----

namespace {
template <class V>
ui::FieldBindings<V> LogoutBindings() {
  ui::FieldBindings<V> b;
  b.Check(CAutoLogoutPage::kEnable, &V::enable).UInt(CAutoLogoutPage::kTime, &V::minutes, 0, CAutoLogoutPage::kMaxMinutes);
  return b;
}
}  // namespace

CAutoLogoutPage::CAutoLogoutPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(LogoutTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CAutoLogoutPage"));
  SetSaveButtons(kSave, kRefresh);
}

void CAutoLogoutPage::Load() {
  if (!Control()) return;
  nf::AutoLogoutRecord read{};
  if (Control()->GetParm(nf::kAutoLogoutConfig, -1, &read, sizeof read) != 0) {
    record_ = read;
    read_ = true;
    std::memcpy(&values_.enable, &record_.enable, sizeof values_.enable);
    // The record holds a signed number while the field is unsigned. A stored -1 becomes 4294967295
    // here, which lies outside the 0 to 120 given to the binding.
    int32_t minutes = 0;
    std::memcpy(&minutes, &record_.minutes, sizeof minutes);
    values_.minutes = static_cast<uint32_t>(minutes);
    LogoutBindings<Values>().Show(*this, values_);
  }
  EnableItem(kSave, read_);
  SetChanged(false);
}

void CAutoLogoutPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kRefresh) Load();
  if (id != kSave || !Control() || !read_) return;
  Values values = values_;
  if (!netparts::ReadFields(*this, LogoutBindings<Values>(), values)) return;
  nf::AutoLogoutRecord record = record_;
  std::memcpy(&record.enable, &values.enable, sizeof values.enable);
  // The value has passed the 0 to 120 check, so the conversion back to signed loses nothing.
  const int32_t minutes = static_cast<int32_t>(values.minutes);
  std::memcpy(&record.minutes, &minutes, sizeof minutes);
  if (Control()->SaveParm(nf::kAutoLogoutConfig, -1, &record, sizeof record) == 0) return;
  values_ = values;
  SetChanged(false);
  // No wait on this page: the device answers at once.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Reading back brings record_ up to date, since the save above changed a local copy and values_
  // but not record_.
  Load();
  QApplication::restoreOverrideCursor();
}

}  // namespace tavix::extrapages
