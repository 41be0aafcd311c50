/*
 * Creates configuration pages on demand and caches one per shared type. Page looks the type up in
 * the row table, reuses the cached page or asks the maker for one, then records the alarm mode.
 * The map holds QPointers, which turn null when Qt destroys a page with its parent, so a vanished
 * page is made anew on the next request.
 */
#include "controls/paramdesk/CPageFactory.h"

#include <string>

#include "platform/Log.h"

namespace tavix::paramdesk {

namespace {

// The placeholder page class has no dialog template: making its page fails, every time.
constexpr int kPlaceholderType = 8;

// Types 25 and 32 have no row of their own and are found through row 24. Tree groups such as 9 and
// 30 have none either, so Page gives null for them.
constexpr PageRow kPageFactoryRows[] = {
    {3, "CVersionPage", 206, "VERSION"},
    {5, "CHddInfoPage", 203, "HDD INFO"},
    {6, "CLogPage", 205, "LOG"},
    {7, "CLogExPage", 342, "LOG"},
    {8, "CPlaceholderPage", 207, "IMAGE"},
    {10, "CGeneralPage", 208, "GENERAL"},
    {11, "CEncodePage", 209, "ENCODE"},
    {12, "CSchedulePage", 316, "SCHEDULE"},
    {13, "CSerialPortPage", 211, "RS232"},
    {14, "CCommSettingPage", 341, "Comm Setting"},
    {15, "CNetworkPage", 212, "NETWORK"},
    {16, "CNetAdvancedPage", 345, "Advance"},
    {17, "CMultiDdnsPage", 312, "MUL-DDNS"},
    {18, "CNasPage", 313, "NAS"},
    {19, "CEmailPage", 233, "EMAIL"},
    {20, "CNtpPage", 328, "NTP"},
    {21, "CAlarmCenterPage", 331, "ALARM CENTER"},
    {22, "CUpnpPage", 334, "UPNP"},
    {23, "CSyslogPage", 348, "SYS_LOG"},
    {24, "CAlarmPage", 213, "ALARM."},
    {26, "CPtzPage", 215, "PAN/TILT/ZOOM"},
    {27, "CDefaultBackupPage", 217, "DEFAULT/BACKUP"},
    {28, "CMatrixPage", 339, "MATRIX CONFIG"},
    {29, "CMatrixSpotPage", 9121, "MATRIX SPOT"},
    {31, "CHddManagePage", 224, "HDD MANAGEMENT"},
    {33, "CAlarmControlPage", 330, "r_Alarm"},
    {34, "CRecordControlPage", 232, "r_record"},
    {35, "CSnapPage", 317, "SNAP."},
    {36, "CAccountPage", 227, "ACCOUNT."},
    {37, "COnlineUserPage", 241, "UserCtrl"},
    {39, "CAutoMaintainPage", 238, "AUTO MAINTAIN"},
    {40, "CAlarmInputPage", 338, "ALARM."},
    {41, "CDetectExPage", 335, "DETECT"},
    {42, "CAbnormityPage", 336, "ABNORMITY"},
    {43, "CVehiclePage", 340, "VEHICLE Config"},
    {44, "CRemoteDevicePage", 406, "REMOTE DEVICE"},
};

}  // namespace

CPageFactory::~CPageFactory() { Clear(); }

void CPageFactory::Clear() {
  // The map is emptied before the first delete, so code that runs during a page's destruction
  // finds no dying page here. A page already gone reads as null, and deleting null does nothing.
  std::map<int, QPointer<CParamPage>> pages;
  pages.swap(pages_);
  for (auto& [type, page] : pages) delete page.data();
}

int CPageFactory::SharedType(int type) { return type == 25 || type == 32 ? 24 : type; }

const PageRow* CPageFactory::Row(int type) {
  const int shared = SharedType(type);
  for (const PageRow& row : kPageFactoryRows) {
    if (row.type == shared) return &row;
  }
  return nullptr;
}

CParamPage* CPageFactory::Existing(int type) const {
  auto it = pages_.find(SharedType(type));
  return it == pages_.end() ? nullptr : it->second.data();
}

CParamPage* CPageFactory::Page(int type) {
  const PageRow* row = Row(type);
  if (!row || row->type == kPlaceholderType) return nullptr;
  CParamPage* page = Existing(type);
  if (!page) {
    page = maker_ ? maker_(*row, parent_) : nullptr;
    if (!page) {
      // Nothing is stored on failure, so the next request calls the maker again.
      TAVIX_LOG_ERROR(std::string("configuration control: no page is made for ") + row->className);
      return nullptr;
    }
    page->setObjectName(QString::fromLatin1(row->className));
    page->SetShownCheck(shownCheck_);
    pages_[row->type] = page;
  }
  // Reached only with a page in hand: a failed request keeps the old mode, and other types leave
  // it alone.
  if (type == 24) alarmMode_ = 0;
  if (type == 25) alarmMode_ = 1;
  if (type == 32) alarmMode_ = 2;
  return page;
}

}  // namespace tavix::paramdesk
