#pragma once
// The "GlobalConfig" page: per alarm type (motion, video loss, outer alarm, video cover)
// the sound and its file, the alarm record list and the link priority; whether the window
// count changes; the decoder display of the alarm-linked video. It edits its own copy of
// the global alarm settings; the output choice reaches the output rule only through
// ApplyLinkVideoOutput.
#include <array>
#include <string>

#include "config/CAlarmGlobalConfig.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/CTemplatePage.h"

namespace tavix {

class CClientConfig;
class IAlarmConfigCore;
class IAlarmOutputRules;

class CAlarmGlobalPage : public ui::CTemplatePage {
 public:
  static constexpr int kTemplateId = 159;
  // One group per alarm type: the type code and its controls.
  struct TypeControls {
    int type;
    const char* name;
    int sound, file, browse, record, priority;
  };
  static constexpr std::array<TypeControls, 4> kTypes = {{{3, "Motion Detect", 1232, 1242, 1247, 1233, 1961},
                                                          {1, "Video Lost", 1234, 1243, 1248, 1235, 1962},
                                                          {2, "Outer Alarm", 1238, 1245, 1250, 1239, 1963},
                                                          {4, "Video Cover", 1240, 1246, 1251, 1241, 1964}}};
  static constexpr int kChangeWndNum = 1015;
  static constexpr int kOutputVideo = 2008;
  static constexpr int kDeviceLabel = 1113;
  static constexpr int kDevices = 2010;
  static constexpr int kMonitorLabel = 2009;
  static constexpr int kMonitors = 1009;

  CAlarmGlobalPage(IAlarmConfigCore& core, IAlarmOutputRules& rules, CClientConfig& config, QWidget* parent);

  CAlarmGlobalConfig& Store() { return store_; }
  // 1: the store becomes a copy of the core's first. Then shows the store and the rule.
  void Reload(int fromCore);
  // Sets the output rule from the page's choice; the rule's result (0, -1).
  int ApplyLinkVideoOutput();

  void OnEnableSound(int type);
  void OnBrowseSound(int type);
  void FillOutputTargets();
  void FillMonitorList();
  void OnOutputLinkVideo();

 protected:
  void OnCommand(int id, int code) override;

 private:
  static const TypeControls* ByType(int type);
  void ShowFileText(const TypeControls& t);

  IAlarmConfigCore& core_;
  IAlarmOutputRules& rules_;
  CClientConfig& config_;
  CAlarmGlobalConfig store_;
  std::array<std::string, 4> fileTexts_;  // as the edits show them, kept while the sound is off
  CCtrlColorChange colours_;
  int decoderCount_ = 0;  // entries of the device list that are network video decoders
};

}  // namespace tavix
