#pragma once
// Small steps the page tests of both configuration controls take the same way.
#include <QCheckBox>
#include <QWidget>

#include <cstdint>
#include <set>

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

}  // namespace tavix::test
