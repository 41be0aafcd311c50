#pragma once
// Steps the page tests of both configuration controls take the same way: the operator's
// clicks, choices and typing on a page's controls and what the page shows (namespace
// `operate`), the Save buttons pressed and a save's wait passed, the records a save wrote or
// changed, hostile reads and refused saves over devsim, and a picture of a window for review.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Artefacts.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::test {

// The first check box the page offers the operator (enabled and shown), or nullptr.
inline QCheckBox* FirstOfferedCheckBox(QWidget& page) {
  for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
    if (box->isEnabled() && box->isVisibleTo(&page)) return box;
  }
  return nullptr;
}

// The commands a devsim write log names, once each.
template <class Log>
std::set<uint16_t> WrittenCommands(const Log& log) {
  std::set<uint16_t> written;
  for (const auto& write : log) written.insert(write.command);
  return written;
}

// The store keys a host's get calls reached (the calls of a ConfigPageHost).
template <class Host>
std::set<uint16_t> ReadStoreKeys(const Host& host) {
  std::set<uint16_t> keys;
  for (const auto& call : host.calls()) {
    if (call.kind != 'g') continue;
    if (const uint16_t key = Host::StoreCommand(call.command, call.channel)) keys.insert(key);
  }
  return keys;
}

// Presses every enabled button of the page whose caption says Save (with `shownOnly`, only
// those shown), letting the events of each click pass; how many it pressed.
inline int PressSaveButtons(QWidget& page, bool shownOnly) {
  int pressed = 0;
  for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
    if (!button->isEnabled() || (shownOnly && !button->isVisibleTo(&page)) ||
        !button->text().contains("save", Qt::CaseInsensitive)) {
      continue;
    }
    button->click();
    QApplication::processEvents();
    ++pressed;
  }
  return pressed;
}

// A page's wait after a save passed on the test's clock (its Save and Refresh come back,
// the page reads again); false when the page was not waiting.
template <class Page>
bool PassSaveWait(platform::ManualClock& clock, Page& page) {
  if (!page.SaveWaiting()) return false;
  clock.Advance(Page::kSaveWaitMs);
  page.CheckSaveWait();
  return true;
}

// A devsim store's answers to reads of the record: cut to the shape, or refused for the whole
// record; then whole again.
template <class Store>
void HostileReads(Store& store, uint16_t key, typename Store::ReadShape shape) {
  if (shape == Store::ReadShape::Whole)
    store.RefuseReads(key, true);
  else
    store.ShapeReads(key, shape);
}
template <class Store>
void WholeReads(Store& store, uint16_t key) {
  store.RefuseReads(key, false);
  store.ShapeReads(key, Store::ReadShape::Whole);
}

// The records (command, channel) the writes changed from what the device held (`held`).
template <class Log, class Held>
std::set<std::pair<uint16_t, int>> ChangedRecords(const Log& log, Held held) {
  std::set<std::pair<uint16_t, int>> changed;
  for (const auto& write : log) {
    const std::pair<uint16_t, int> key{write.command, write.channel};
    if (write.bytes != held(key)) changed.insert(key);
  }
  return changed;
}

// The writes of a save made after a hostile read of the record `key`: each sends its record
// as the device held it (`held` of its command and channel), but for the records the page's
// own rule changes (`own`, never `key` itself) and the known exceptions `apart` names.
template <class Log, class Held, class Apart>
void ExpectHeldRecordsSentBack(const Log& log, uint16_t key, const std::set<std::pair<uint16_t, int>>& own, Held held,
                               Apart apart) {
  for (const auto& write : log) {
    const std::pair<uint16_t, int> written{write.command, write.channel};
    const bool allowed = (write.command != key && own.count(written) != 0) || apart(write);
    if (!allowed) {
      const auto expected = held(written);
      size_t at = 0;
      while (at < write.bytes.size() && at < expected.size() && write.bytes[at] == expected[at]) ++at;
      EXPECT_EQ(write.bytes, expected) << "write of " << write.command << ", first difference at " << at;
    }
    if (write.command == key) {
      EXPECT_EQ(own.count(written), 0u) << "a record changed by the page, not read";
    }
  }
}

// Each save the page makes, refused by the device in turn. The records are those a first
// press of its Save buttons writes; for each, the page loaded afresh, the operator's edit (the
// first check box it offers, turned over), the record's writes refused, the Save buttons
// pressed, then `shown` checks what the page showed. With one Save button the edit stays (with
// several, a later good save may read every record again, as the page's rule says). Adds to
// `cases` the saves refused.
template <class Store, class Modal, class Load, class Press, class Shown>
void RefuseEachSave(Store& store, Modal& modal, Load load, Press press, Shown shown, size_t& cases) {
  auto* page = load();
  ASSERT_NE(page, nullptr);
  store.ClearWriteLog();
  modal.ClearCalls();
  if (press(*page) == 0) return;
  for (uint16_t key : WrittenCommands(store.WriteLog())) {
    SCOPED_TRACE("save of " + std::to_string(key) + " refused");
    ++cases;
    page = load();
    ASSERT_NE(page, nullptr);
    QCheckBox* edited = FirstOfferedCheckBox(*page);
    const bool checked = edited && !edited->isChecked();
    if (edited) edited->click();
    store.RefuseWrites(key, true);
    modal.ClearCalls();
    const int pressed = press(*page);
    store.RefuseWrites(key, false);
    shown();
    if (edited && pressed == 1) {
      EXPECT_EQ(edited->isChecked(), checked) << "the edit stays";
    }
  }
}

// A PNG of the window as it is now, artefacts/<folder>/<name>.png; false when not written.
inline bool WritePicture(QWidget* window, const std::string& folder, const std::string& name) {
  const auto file = ArtefactFolder(folder) / (name + ".png");
  return window->grab().save(QString::fromStdString(file.string()));
}
// The same, a failure when not written.
inline void SavePicture(QWidget* window, const std::string& folder, const std::string& name) {
  EXPECT_TRUE(WritePicture(window, folder, name)) << name;
}
// The same once the pending events have passed, a fatal failure when not written.
inline void KeepPicture(QWidget* window, const std::string& folder, const std::string& name) {
  QApplication::processEvents();
  ASSERT_TRUE(WritePicture(window, folder, name)) << name;
}

// The operator's steps on a page's controls and the bytes a save changed, for
// `using namespace tavix::test::operate`.
namespace operate {

// Offsets where two records differ; every offset past the shorter one counts.
inline std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) at.push_back(i);
  return at;
}

inline void Click(ui::CDialogControls& page, int id) {
  auto* button = page.Item<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << id;
  button->click();
}
inline void Click(ui::CDialogControls* page, int id) { Click(*page, id); }

// Selects a list entry as the operator does: the selection, then the notification.
inline void Choose(ui::CDialogControls& page, int id, int index) {
  auto* combo = page.Item<QComboBox>(id);
  ASSERT_NE(combo, nullptr) << id;
  ASSERT_LT(index, combo->count()) << id;
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}
inline void Choose(ui::CDialogControls* page, int id, int index) { Choose(*page, id, index); }
// Selects the entry whose data is `data`.
inline void ChooseData(ui::CDialogControls& page, int id, int data) {
  auto* combo = page.Item<QComboBox>(id);
  ASSERT_NE(combo, nullptr) << id;
  const int at = combo->findData(data);
  ASSERT_GE(at, 0) << id << " has no item " << data;
  Choose(page, id, at);
}

// Typing as the operator: the text set, then the edit's notification of an edit.
inline void Type(ui::CDialogControls& page, int id, const std::string& text) {
  auto* edit = page.Item<QLineEdit>(id);
  ASSERT_NE(edit, nullptr) << id;
  edit->setText(QString::fromStdString(text));
  emit edit->textEdited(edit->text());
}
// Typing through the edit's own editing: the text selected and replaced (its validator and
// length apply).
inline void TypeOver(ui::CDialogControls& page, int id, const std::string& text) {
  auto* edit = page.Item<QLineEdit>(id);
  ASSERT_NE(edit, nullptr) << id;
  edit->selectAll();
  edit->insert(QString::fromStdString(text));
}
// The edit's text set with no notification of an edit.
inline void PutText(ui::CDialogControls& page, int id, const std::string& text) {
  auto* edit = page.Item<QLineEdit>(id);
  ASSERT_NE(edit, nullptr) << id;
  edit->setText(QString::fromStdString(text));
}
// The control loses the focus.
inline void LeaveFocus(ui::CDialogControls& page, int id) {
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(page.GetDlgItem(id), &out);
}

// A list's entries; empty when there is no such list.
inline std::vector<std::string> Items(ui::CDialogControls& page, int id) {
  std::vector<std::string> items;
  if (auto* combo = page.Item<QComboBox>(id))
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  return items;
}
inline std::vector<std::string> Items(ui::CDialogControls* page, int id) { return Items(*page, id); }
// A list's chosen entry; empty when none is chosen.
inline std::string Current(ui::CDialogControls& page, int id) {
  auto* combo = page.Item<QComboBox>(id);
  return combo && combo->currentIndex() >= 0 ? combo->currentText().toStdString() : std::string();
}

// The control is there and not hidden.
inline bool Shown(ui::CDialogControls& page, int id) {
  const QWidget* w = page.GetDlgItem(id);
  return w && !w->isHidden();
}
inline bool Shown(ui::CDialogControls* page, int id) { return Shown(*page, id); }
// The control is there and shown within its parent.
inline bool Visible(ui::CDialogControls& page, int id) {
  const QWidget* w = page.GetDlgItem(id);
  return w && w->isVisibleTo(w->parentWidget());
}
inline bool Enabled(ui::CDialogControls& page, int id) {
  const QWidget* w = page.GetDlgItem(id);
  return w && w->isEnabled();
}

}  // namespace operate

}  // namespace tavix::test
