#pragma once
// The pages the control builds, by node type: each family of pages has its own maker, which
// answers null for a type it does not build (null from every maker is the factory's failure).
class QWidget;

namespace tavix::paramdesk {

class CParamPage;
struct PageContext;

CParamPage* MakePage(int type, QWidget* owner, const PageContext& context);

CParamPage* MakeSystemPage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeStoragePage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeEncodePage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeRecordPage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeLogPage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeDevicePage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeAlarmPage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeNetworkPage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeServicePage(int type, QWidget* owner, const PageContext& context);
CParamPage* MakeRemotePage(int type, QWidget* owner, const PageContext& context);

}  // namespace tavix::paramdesk
