#pragma once
// The page of each node type: made on the first request as a child of the control, kept
// until the factory goes. Types 24, 25 and 32 share the alarm page, whose mode follows the
// last type asked for. Foreign pages (45 and on) are the slots' windows, looked up by the
// control.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "controls/paramdesk/CParamPage.h"

namespace tavix::paramdesk {

struct PageRow {
  int type;
  const char* className;
  int dialogId;
  const char* title;
};

class CPageFactory {
 public:
  // Makes the page of a row; every row but the placeholder type's has one (null: a
  // failure, logged, and the type shows no page).
  using Maker = std::function<CParamPage*(const PageRow& row, QWidget* parent)>;

  explicit CPageFactory(QWidget* parent) : parent_(parent) {}
  ~CPageFactory();
  CPageFactory(const CPageFactory&) = delete;
  CPageFactory& operator=(const CPageFactory&) = delete;

  static const PageRow* Row(int type);
  // The page of the type, made when missing; null for types without a page (also the
  // placeholder type 8, whose page cannot be made) and when the maker fails.
  CParamPage* Page(int type);
  // The page if it exists, without making it.
  CParamPage* Existing(int type) const;
  void SetMaker(Maker maker) { maker_ = std::move(maker); }
  // Handed to every page made (CParamPage::SetShownCheck).
  void SetShownCheck(std::function<bool(const CParamPage*)> check) { shownCheck_ = std::move(check); }
  // 0 for type 24, 1 for 25, 2 for 32: the alarm page's mode after the last request.
  int AlarmMode() const { return alarmMode_; }
  int Count() const { return static_cast<int>(pages_.size()); }
  // Deletes every page made.
  void Clear();

 private:
  static int SharedType(int type);

  QWidget* parent_;
  Maker maker_;
  std::function<bool(const CParamPage*)> shownCheck_;
  std::map<int, QPointer<CParamPage>> pages_;
  int alarmMode_ = 0;
};

}  // namespace tavix::paramdesk
