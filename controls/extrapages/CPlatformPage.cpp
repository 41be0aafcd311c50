/*
 * Drives a device settings page from its spec: lists, limits, hooks and the record's layout all
 * come from there. Read fetches the bytes, decodes them if the spec says so and loads them into
 * runner_, whose loaded record is the page's working copy. Edits go back into that copy through
 * StoreShown when the entry changes, or through Save, which also sends it. The entry index behind
 * spec_.current decides which entry is shown, and readDone_ gates saving. While filling_ is set,
 * OnCommand drops notifications, so the page's own changes to the entry list are not taken for the
 * operator's.
 */
#include "controls/extrapages/CPlatformPage.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

// The base takes its template and id from the parameter before spec_ is moved from it. The runner
// is built on spec_.page, not on the emptied parameter, which relies on spec_ being declared
// before runner_.
CPlatformPage::CPlatformPage(PlatformPageSpec spec, CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(spec.page.makeTemplate ? spec.page.makeTemplate() : ui::DialogTemplate{}, spec.dialogId, control,
                    parent),
      spec_(std::move(spec)),
      runner_(spec_.page, *this) {
  setObjectName(QString::fromStdString(spec_.className));
  SetSaveButtons(spec_.saveId, spec_.refreshId);
  // An edit never takes more characters than its field has bytes; the bytes are counted
  // when the value is taken.
  for (const auto& binding : spec_.page.fields.Bindings()) {
    if (binding.params.kind == ui::FieldKind::Text && binding.params.maxBytes > 0) {
      LimitText(binding.params.id, static_cast<int>(binding.params.maxBytes));
    }
  }
  for (int id : spec_.passwords) {
    if (auto* edit = Item<QLineEdit>(id)) edit->setEchoMode(QLineEdit::Password);
  }
  for (const PlatformPageSpec::Clamp& clamp : spec_.clamps) {
    // Clamps that act while typing are applied in OnCommand; the others need the filter to see the
    // edit lose focus.
    if (clamp.whileTyping) continue;
    if (QWidget* edit = GetDlgItem(clamp.id)) edit->installEventFilter(this);
  }
  if (spec_.entries) IgnoreChanges(spec_.entries->listId);
  FillLists();
  if (spec_.hooks.init) spec_.hooks.init(*this);
  // Notifications count as the operator's from here on, after the lists are filled and the init
  // hook has run.
  filling_ = false;
}

CPlatformPage::~CPlatformPage() = default;

std::string CPlatformPage::Tr(const std::string& text) const { return Control() ? Control()->Translate(text) : text; }

void CPlatformPage::FillLists() {
  for (const PlatformPageSpec::List& list : spec_.lists) {
    auto* combo = Item<QComboBox>(list.id);
    if (!combo) continue;
    const int selected = combo->currentIndex();
    combo->clear();
    for (const std::string& text : list.texts) combo->addItem(QString::fromStdString(list.translate ? Tr(text) : text));
    // clear() loses the selection, so it is put back by index. If index 5 was selected and three
    // texts remain, the last one (2) is taken; an empty list gives -1.
    combo->setCurrentIndex(std::min(selected, combo->count() - 1));
  }
}

void CPlatformPage::FillEntries() {
  if (!spec_.entries) return;
  const PlatformPageSpec::EntryList& list = *spec_.entries;
  const int capacity = static_cast<int>(list.capacity);
  int count = list.count ? list.count(*this) : capacity;
  // A count outside 1..capacity is replaced by the capacity: with room for 8, both 0 and 12 offer
  // 8 entries.
  if (count <= 0 || count > capacity) count = capacity;
  offered_ = count;
  // An entry beyond the new count would leave the fields on something the list does not offer.
  if (*spec_.current >= static_cast<size_t>(count)) *spec_.current = 0;
  auto* combo = Item<QComboBox>(list.listId);
  if (!combo) return;
  filling_ = true;
  combo->clear();
  for (int n = 1; n <= count; ++n) {
    combo->addItem(QString::fromStdString(list.label ? list.label(*this, n) : std::to_string(n)));
  }
  combo->setCurrentIndex(static_cast<int>(*spec_.current));
  filling_ = false;
}

bool CPlatformPage::Read() {
  if (spec_.hooks.beforeRead) spec_.hooks.beforeRead(*this);
  FillLists();
  bool done = false;
  std::vector<uint8_t> bytes(spec_.readSize, 0);
  // A result of 0 means the read failed. The controls and lastRead_ then keep their old content,
  // but readDone_ turns false even if an earlier read worked.
  if (Control() && !bytes.empty() &&
      Control()->GetParm(spec_.command, spec_.type, bytes.data(), static_cast<int32_t>(bytes.size())) != 0) {
    ui::RecordBytes working = bytes;
    if (spec_.decode) {
      working.assign(spec_.page.recordSize, 0);
      done = spec_.decode(bytes, working);
      if (!done) TAVIX_LOG_WARN("page " + spec_.className + ": the device's text does not read");
    } else {
      done = true;
    }
    if (done) {
      if (spec_.entries && spec_.entries->firstAfterRead) *spec_.current = 0;
      // Comes before the runner's Load, so that the current entry is already within range when the
      // fields are shown.
      FillEntries();
      done = runner_.Load(working) == ui::RecordRunner::Result::Done;
    }
    if (done) lastRead_ = std::move(bytes);
  }
  // A save may only send what a read gave.
  readDone_ = done;
  // During a save wait the button stays disabled, even when showing the page again triggers a
  // read; CheckSaveWait ends the wait first and then loads.
  if (spec_.saveId && !SaveWaiting()) EnableItem(spec_.saveId, readDone_);
  if (spec_.hooks.afterRead) spec_.hooks.afterRead(*this, done);
  if (done && spec_.hooks.entryShown) spec_.hooks.entryShown(*this);
  return done;
}

bool CPlatformPage::StoreShown() {
  ui::RecordBytes working(spec_.page.recordSize, 0);
  if (runner_.Store(working) != ui::RecordRunner::Result::Done) return false;
  // The changed mark is taken before Load and put back after it, so that moving between entries
  // does not make unsaved edits look saved.
  const bool changed = Changed();
  runner_.Load(working);
  SetChanged(changed);
  return true;
}

void CPlatformPage::TakeRecord(const ui::RecordBytes& working) {
  const bool changed = Changed();
  runner_.Load(working);
  SetChanged(changed);
}

bool CPlatformPage::SelectEntry(int entry) {
  if (!spec_.entries || entry < 0 || entry >= offered_) return false;
  if (static_cast<size_t>(entry) != *spec_.current) {
    // The shown values must be stored while spec_.current still names their entry; moving the
    // index first would write them into the new one. When a value is refused, the list is set back
    // to the old entry.
    if (!StoreShown()) {
      filling_ = true;
      SetCurSel(spec_.entries->listId, static_cast<int>(*spec_.current));
      filling_ = false;
      return false;
    }
    *spec_.current = static_cast<size_t>(entry);
  }
  filling_ = true;
  SetCurSel(spec_.entries->listId, entry);
  filling_ = false;
  ShowFields();
  if (spec_.hooks.entryShown) spec_.hooks.entryShown(*this);
  return true;
}

bool CPlatformPage::Save() {
  if (!readDone_ || SaveWaiting()) return false;
  if (spec_.hooks.beforeSave && !spec_.hooks.beforeSave(*this)) return false;
  ui::RecordBytes working(spec_.page.recordSize, 0);
  if (runner_.Store(working) != ui::RecordRunner::Result::Done) return false;
  // This hook works on the complete record and may still alter it. TakeRecord below keeps the same
  // record, so the page shows what was sent.
  if (spec_.hooks.beforeSend && !spec_.hooks.beforeSend(*this, working)) return false;
  std::vector<uint8_t> bytes = spec_.encode ? spec_.encode(working) : working;
  const int32_t result =
      Control() && !bytes.empty()
          ? Control()->SaveParm(spec_.command, spec_.type, bytes.data(), static_cast<int32_t>(bytes.size()))
          : 0;
  if (result == 0) {
    SaveFailed();
    return false;
  }
  TakeRecord(working);
  // Must follow TakeRecord, which puts the old changed mark back.
  SetChanged(false);
  switch (spec_.afterSave) {
    case PlatformPageSpec::AfterSave::WaitAndReload: StartSaveWait(); break;
    case PlatformPageSpec::AfterSave::ReloadNow: Read(); break;
    case PlatformPageSpec::AfterSave::Stay: break;
  }
  return true;
}

void CPlatformPage::SaveFailed() {
  // A page without a failure text of its own adds no message here.
  if (spec_.saveFailedText.empty()) return;
  const std::string text = spec_.saveFailedTranslated ? Tr(spec_.saveFailedText) : spec_.saveFailedText;
  if (spec_.saveFailedCaption.empty()) {
    ui::ModalMessageBox(this, text, "", platform::MB_OK | spec_.saveFailedIcon);
  } else {
    const std::string caption =
        spec_.saveFailedTranslated ? Tr(spec_.saveFailedCaption) : spec_.saveFailedCaption;
    ui::ModalMessageBox(this, text, caption, platform::MB_OK | spec_.saveFailedIcon);
  }
}

void CPlatformPage::ApplyClamp(const PlatformPageSpec::Clamp& clamp) {
  CPageHelper().ClampEditNumber(Item<QLineEdit>(clamp.id), clamp.min, clamp.max);
}

void CPlatformPage::OnCommand(int id, int code) {
  if (filling_) return;
  // The second test of the id keeps a page without a Save button, whose id is 0, from saving on a
  // click from a control with id 0. Refresh is guarded the same way.
  if (code == ui::CDialogControls::kClicked && id == spec_.saveId && spec_.saveId) {
    Save();
    return;
  }
  if (code == ui::CDialogControls::kClicked && id == spec_.refreshId && spec_.refreshId) {
    Read();
    return;
  }
  if (spec_.entries && id == spec_.entries->listId && code == ui::CDialogControls::kSelChange) {
    SelectEntry(GetCurSel(id));
    return;
  }
  if (code == ui::CDialogControls::kEditChange) {
    if (std::find(spec_.digitsOnly.begin(), spec_.digitsOnly.end(), id) != spec_.digitsOnly.end()) {
      CPageHelper().KeepDigitsOnly(Item<QLineEdit>(id));
    }
    for (const PlatformPageSpec::Clamp& clamp : spec_.clamps) {
      if (clamp.whileTyping && clamp.id == id) ApplyClamp(clamp);
    }
  }
  // Reached after digits and clamps are applied, so the hook sees the corrected text. Save,
  // Refresh and entry selection return earlier and do not reach it.
  if (spec_.hooks.command) spec_.hooks.command(*this, id, code);
}

bool CPlatformPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const int id = ui::CDialogControls::ControlId(qobject_cast<QWidget*>(watched));
    for (const PlatformPageSpec::Clamp& clamp : spec_.clamps) {
      // Waiting for the focus to leave lets a number be typed in full: with a range of 1024 to
      // 65535, clamping at once would turn the 8 of 8080 into 1024.
      if (!clamp.whileTyping && clamp.id == id) ApplyClamp(clamp);
    }
  }
  return CInterPageDlg::eventFilter(watched, event);
}

}  // namespace tavix::extrapages
