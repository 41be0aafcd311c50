/*
 * Edits the encoding settings of a device's channels on one page, keeping them in a heap-held
 * record and showing one channel and one stream per side at a time. Load or OnRefresh fills the
 * record through task batches, ResetControls rebuilds the lists, and OnChannelChange shows a
 * channel. User actions arrive in OnCommand, whose handlers write the record and redraw through
 * ShowStream and ShowBitRate, which may also correct stored values. Some controls are read back
 * only by StoreChannel or SaveStream, so these must run before channel_ or a stream index changes.
 * filling_ silences OnCommand while code sets controls.
 */
#include "controls/paramdesk/pages/CEncodePage.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/PageText.h"
#include "controls/paramdesk/pages/CCoverAreaDlg.h"
#include "controls/paramdesk/pages/CEncodeColorDlg.h"
#include "controls/paramdesk/pages/CEncodeLocationDlg.h"
#include "controls/paramdesk/pages/COsdPositionDlg.h"
#include "controls/paramdesk/pages/CWaterMarkDlg.h"
#include "platform/MessageBox.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// These numbers go to AddTask as its second argument and select what a task reads or saves.
constexpr int kEncodePageFunctions = 4;
constexpr int kEncodePageVersion = 6;
constexpr int kPageEncode = 19;
constexpr int kPageCovers = 21;
constexpr int kPageWaterMark = 62;
constexpr int kPageTable = 66;
constexpr int kPageLocation = 78;
// The index is both the bit tested in compressionMask and the value stored in
// StreamFormat::compression, so the order is fixed. A mask of 0x81 offers DIVX_MPEG4 (0) and H264
// (7).
constexpr const char* kCompressions[8] = {"DIVX_MPEG4", "MS_MPEG4", "MPEG2", "MPEG1", "H263", "MJPG", "FCC_MPEG4", "H264"};
// Stored quality levels run from 1 to 6, so level k uses entry k - 1.
constexpr const char* kQualities[6] = {"Worst", "Worse", "Bad", "Good", "Better", "Best"};
// Characters a channel name may not hold.
constexpr char kForbidden[] = "!\"$&'()*+,<=>\\";

// The top of the streams' row k.
constexpr int RowY(int k) { return 34 + 14 * k; }

// Many controls start hidden because their presence depends on the device's record or on
// configuration switches; ResetControls, ShowExtraStreamControls and OnChannelChange show them
// later. A new optional control needs an entry in one of those lists as well as here.
ui::DialogTemplate EncodeTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  // Check boxes 12 units high.
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); }, ui::FormLook{2, 10, 13, 12, 80});
  // Left and right columns: kL and kR place the labels, kLF and kRF the fields 60 units further
  // on.
  constexpr int kL = 8, kLF = 68, kR = 168, kRF = 228;
  ui::DialogTemplate t;
  t.caption = c.T("ENCODE");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      f.Control(K::Static, 878, c.T("ENCODE"), {4, 2, 100, 10}, S::Hidden),
      f.Label(413, "Channel", {kL, 4, 58}),
      f.List(CEncodePage::kChannel, {kLF, 4, 92}),
      f.Label(437, "Channel Name", {kR, 4, 58}),
      f.Edit(CEncodePage::kChannelName, {kRF, 4, 92}),
      f.Control(K::GroupBox, 2100, c.T("Normal Stream"), {4, 20, 160, 172}),
      f.Control(K::GroupBox, 2101, c.T("Extra Stream"), {166, 20, 160, 172}),
      f.Label(2102, "Normal Stream", {kL, RowY(0), 58}),
      f.List(CEncodePage::kMainStream, {kLF, RowY(0), 92}),
      f.Label(CEncodePage::kExtraStreamLabel, "Extra Stream", {kR, RowY(0), 58}),
      f.List(CEncodePage::kExtraStream, {kRF, RowY(0), 92}),
      f.Label(2103, "Compression", {kL, RowY(1), 58}),
      f.List(CEncodePage::kMainCompression, {kLF, RowY(1), 92}),
      f.Label(CEncodePage::kExtraCompressionLabel, "Compression", {kR, RowY(1), 58}, S::Hidden),
      f.List(CEncodePage::kExtraCompression, {kRF, RowY(1), 92}, S::Hidden),
      f.Label(2104, "AV Enable", {kL, RowY(2), 58}),
      f.Check(CEncodePage::kMainVideo, "Video", {kLF, RowY(2), 44}),
      f.Check(CEncodePage::kMainAudio, "Audio", {kLF + 48, RowY(2), 44}),
      f.Label(CEncodePage::kExtraAvLabel, "AV Enable", {kR, RowY(2), 58}),
      f.Check(CEncodePage::kExtraVideo, "Video", {kRF, RowY(2), 44}),
      f.Check(CEncodePage::kExtraAudio, "Audio", {kRF + 48, RowY(2), 44}),
      f.Label(2105, "Resolution", {kL, RowY(3), 58}),
      f.List(CEncodePage::kMainResolution, {kLF, RowY(3), 92}),
      f.Label(CEncodePage::kExtraResolutionLabel, "Resolution", {kR, RowY(3), 58}),
      f.List(CEncodePage::kExtraResolution, {kRF, RowY(3), 92}),
      f.Label(2106, "Frame Rate(FPS)", {kL, RowY(4), 58}),
      f.List(CEncodePage::kMainFrameRate, {kLF, RowY(4), 92}),
      f.Label(CEncodePage::kExtraFrameRateLabel, "Frame Rate(FPS)", {kR, RowY(4), 58}),
      f.List(CEncodePage::kExtraFrameRate, {kRF, RowY(4), 92}),
      f.Label(2107, "Bit Rate", {kL, RowY(5), 58}),
      f.List(CEncodePage::kMainRateControl, {kLF, RowY(5), 92}),
      f.Label(CEncodePage::kExtraRateControlLabel, "Bit Rate", {kR, RowY(5), 58}),
      f.List(CEncodePage::kExtraRateControl, {kRF, RowY(5), 92}),
      f.Label(CEncodePage::kMainQualityLabel, "Quality", {kL, RowY(6), 58}),
      f.List(CEncodePage::kMainQuality, {kLF, RowY(6), 92}),
      f.Label(CEncodePage::kExtraQualityLabel, "Quality", {kR, RowY(6), 58}),
      f.List(CEncodePage::kExtraQuality, {kRF, RowY(6), 92}),
      f.Label(CEncodePage::kMainBitRateLabel, "Limit BitRate", {kL, RowY(7), 58}, S::Hidden),
      f.List(CEncodePage::kMainBitRate, {kLF, RowY(7), 50, 120}, S::Hidden),
      f.Edit(CEncodePage::kMainCustom, {kLF + 54, RowY(7), 38}, S::Number | S::Hidden),
      f.Label(CEncodePage::kExtraBitRateLabel, "Limit BitRate", {kR, RowY(7), 58}, S::Hidden),
      f.List(CEncodePage::kExtraBitRate, {kRF, RowY(7), 50, 120}, S::Hidden),
      f.Edit(CEncodePage::kExtraCustom, {kRF + 54, RowY(7), 38}, S::Number | S::Hidden),
      f.Label(CEncodePage::kMainRangeLabel, "Re. BitRate", {kL, RowY(8), 58}, S::Hidden),
      f.Control(K::Static, CEncodePage::kMainRange, "", {kLF, RowY(8) + 2, 92, 10}, S::Hidden | S::NoTranslate),
      f.Label(CEncodePage::kExtraRangeLabel, "Re. BitRate", {kR, RowY(8), 58}, S::Hidden),
      f.Control(K::Static, CEncodePage::kExtraRange, "", {kRF, RowY(8) + 2, 92, 10}, S::Hidden | S::NoTranslate),
      f.Label(CEncodePage::kMainIFrameLabel, "I Frame", {kL, RowY(9), 58}, S::Hidden),
      f.Edit(CEncodePage::kMainIFrame, {kLF, RowY(9), 38}, S::Number | S::Hidden),
      f.Control(K::Static, CEncodePage::kMainIFrameRange, "0~149", {kLF + 42, RowY(9) + 2, 50, 10}, S::Hidden | S::NoTranslate),
      f.Label(CEncodePage::kExtraIFrameLabel, "I Frame", {kR, RowY(9), 58}, S::Hidden),
      f.Edit(CEncodePage::kExtraIFrame, {kRF, RowY(9), 38}, S::Number | S::Hidden),
      f.Control(K::Static, CEncodePage::kExtraIFrameRange, "0~149", {kRF + 42, RowY(9) + 2, 50, 10}, S::Hidden | S::NoTranslate),
      f.Check(CEncodePage::kAudioEdit, "Audio Edit", {kL, RowY(10), 70}, S::Hidden),
      f.Label(CEncodePage::kColourLabel, "Encode Color", {kR, 211, 58}),
      f.Control(K::PushButton, CEncodePage::kColourSet, c.T("Set"), {kRF, 210, 40, 13}),
      f.Check(CEncodePage::kWaterMark, "WaterMark", {kR, 196, 58}, S::Hidden),
      f.Control(K::PushButton, CEncodePage::kWaterMarkSet, c.T("Set"), {kRF, 195, 40, 13}, S::Hidden),
      f.Label(CEncodePage::kOverlayLabel, "Overlay", {kL, 196, 40}),
      f.Control(K::Static, CEncodePage::kOverlayLine, "", {48, 202, 112, 1}),
      f.Label(CEncodePage::kCoverLabel, "Cover-Area", {kL, 211, 52}),
      f.List(CEncodePage::kCoverMode, {62, 211, 56, 60}),
      f.Control(K::PushButton, CEncodePage::kCoverSet, c.T("Set"), {122, 210, 40, 13}),
      f.Check(CEncodePage::kTimeShow, "Time Display", {kL, 228, 70}),
      f.Control(K::PushButton, CEncodePage::kTimeSet, c.T("Set"), {80, 227, 30, 13}, S::Hidden),
      f.Check(CEncodePage::kChannelShow, "Channel Display", {114, 228, 76}),
      f.Control(K::PushButton, CEncodePage::kChannelSet, c.T("Set"), {192, 227, 30, 13}, S::Hidden),
      f.Check(CEncodePage::kLocationShow, "Location Display", {kR, RowY(10), 78}, S::Hidden),
      f.Control(K::PushButton, CEncodePage::kLocationSet, c.T("Set"), {248, RowY(10) - 1, 30, 13}, S::Hidden),
      f.Label(CEncodePage::kLocationLabel, "Encode Location", {kR, RowY(9) + 2, 58}, S::Hidden),
      f.Control(K::PushButton, CEncodePage::kLocationEdit, c.T("Set"), {282, RowY(10) - 1, 40, 13}, S::Hidden),
      f.Control(K::PushButton, CEncodePage::kDefault, c.T("Default"), {150, 232, 40, 14}, S::Hidden),
      f.Control(K::PushButton, CEncodePage::kCopy, c.T("Copy"), {226, 232, 30, 14}),
      f.Control(K::PushButton, CEncodePage::kRefresh, c.T("Refresh"), {258, 232, 34, 14}),
      f.Control(K::PushButton, CEncodePage::kSave, c.T("Save"), {294, 232, 30, 14}),
  };
  return t;
}

// The channel part of the page: the entry of one channel, its watermark and its location
// title.
struct EncodeChannel {
  // Both pointers are borrowed from the page. The struct is built just for one Show or Read of the
  // channel fields, so writes through it land in the page's own records.
  EncodePageRecord* record = nullptr;
  EncodeLocationRecord* location = nullptr;
  int channel = 0;
  // There is no range check here; whoever builds the struct must supply a channel in 0..31.
  ChannelEncodeEntry& Entry() const { return record->channels[channel]; }
};

template <class T>
using ChannelAccess = ui::FieldAccess<EncodeChannel, T>;

// Takes an accessor function instead of a member pointer because some of the bytes sit inside
// nested blocks, such as channelOsd.show. The lambdas passed in capture nothing, which is what
// lets them convert to this function pointer.
ChannelAccess<int64_t> ChannelByte(uint8_t& (*field)(const EncodeChannel&)) {
  return {[field](const EncodeChannel& c) { return int64_t{field(c)}; },
          [field](EncodeChannel& c, const int64_t& v) { field(c) = static_cast<uint8_t>(v); }};
}

// The channel's name (valid UTF-8 shown, at most 31 bytes stored), its cover mode, its
// titles' switches and its watermark's (edited only where the device sent watermarks).
const ui::FieldBindings<EncodeChannel>& EncodeChannelFields() {
  static const ui::FieldBindings<EncodeChannel> table = [] {
    ui::FieldBindings<EncodeChannel> f;
    f.Text(CEncodePage::kChannelName,
           ChannelAccess<std::string>{
               [](const EncodeChannel& c) {
                 const ChannelEncodeEntry& e = c.Entry();
                 return pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(e.channelName), sizeof e.channelName);
               },
               [](EncodeChannel& c, const std::string& v) {
                 ChannelEncodeEntry& e = c.Entry();
                 // The whole field is cleared first so that a shorter name leaves no tail of the
                 // old one; the size - 1 limit below keeps a closing zero.
                 std::memset(e.channelName, 0, sizeof e.channelName);
                 std::memcpy(e.channelName, v.data(), std::min(v.size(), sizeof e.channelName - 1));
               }},
           CEncodePage::kNameBytes);
    // The mode is bound through item data, not list position, because the list can have gaps: a
    // channel with capability 2 offers Never (0) and Monitor (2), so position 1 stands for mode 2.
    ui::FieldParams cover;
    cover.id = CEncodePage::kCoverMode;
    cover.kind = ui::FieldKind::ComboData;
    f.Add(ui::FieldBinding<EncodeChannel>::Of(
        std::move(cover), ChannelByte([](const EncodeChannel& c) -> uint8_t& { return c.Entry().blendMask; })));
    f.Check(CEncodePage::kChannelShow, ChannelByte([](const EncodeChannel& c) -> uint8_t& { return c.Entry().channelOsd.show; }))
        .Check(CEncodePage::kTimeShow, ChannelByte([](const EncodeChannel& c) -> uint8_t& { return c.Entry().timeOsd.show; }))
        .Check(CEncodePage::kLocationShow,
               ChannelAccess<int64_t>{[](const EncodeChannel& c) { return int64_t{c.location->showLocation}; },
                                      [](EncodeChannel& c, const int64_t& v) {
                                        c.location->showLocation = static_cast<uint32_t>(v);
                                      }})
        .Check(CEncodePage::kWaterMark,
               ChannelAccess<int64_t>{[](const EncodeChannel& c) {
                                        // Without watermark data the box shows as off, and the
                                        // setter below leaves the record alone.
                                        const EncodePageRecord& r = *c.record;
                                        return int64_t{r.waterMarkValid != 0 && r.waterMarks[c.channel].enable != 0};
                                      },
                                      [](EncodeChannel& c, const int64_t& v) {
                                        EncodePageRecord& r = *c.record;
                                        if (r.waterMarkValid) r.waterMarks[c.channel].enable = static_cast<uint32_t>(v);
                                      }});
    return f;
  }();
  return table;
}

// The controls of one stream that take part in a show or a read; the page's rules choose.
enum StreamPart : unsigned { kVideoPart = 1, kAudioPart = 2, kIFramePart = 4, kCustomPart = 8, kAudioEditPart = 16 };

// A stream's boxes and numbers: the I-frame interval 0..149 and the custom bit rate from the
// stream's lower bound to 65535, each clamped (a text that is no number keeps the stored
// value); the audio edit box is the normal streams'.
ui::FieldBindings<StreamFormat> EncodeStreamFields(bool main, unsigned parts, int customLower = 0) {
  using P = CEncodePage;
  // Built anew for every call, unlike the channel table, because the parts and the lower bound
  // change with the stream and the moment.
  ui::FieldBindings<StreamFormat> f;
  if (parts & kVideoPart) f.Check(main ? P::kMainVideo : P::kExtraVideo, &StreamFormat::videoEnable);
  if (parts & kAudioPart) f.Check(main ? P::kMainAudio : P::kExtraAudio, &StreamFormat::audioEnable);
  if (parts & kIFramePart) f.UInt(main ? P::kMainIFrame : P::kExtraIFrame, &StreamFormat::iFrameInterval, 0, 149).Clamp();
  if (parts & kCustomPart) {
    // The bound is a signed int. Holding it to 0..65535 before the cast stops a negative value
    // from turning into a huge unsigned minimum, and keeps the result inside the 16-bit field.
    const auto lower = static_cast<uint64_t>(std::clamp(customLower, 0, 65535));
    f.UInt(main ? P::kMainCustom : P::kExtraCustom, &StreamFormat::bitRate, lower, 65535).Clamp();
  }
  if ((parts & kAudioEditPart) && main) f.Check(P::kAudioEdit, &StreamFormat::audioEdit);
  return f;
}

QComboBox* Box(const CEncodePage* page, int id) { return page->Item<QComboBox>(id); }

// Returns the selected item's data, or the fallback when nothing is selected. SaveStream passes
// the stored value as the fallback, so an empty list or a cleared selection changes nothing in the
// record.
int SelectedData(const CEncodePage* page, int id, int fallback) {
  QComboBox* box = Box(page, id);
  if (!box || box->currentIndex() < 0) return fallback;
  return box->currentData().toInt();
}

// When the value is not in the list, findData gives -1 and the selection is cleared. ShowStream
// and FillFrameRates rely on this to notice a stored value that the list no longer offers.
void EncodeSelectData(QComboBox* box, int data) {
  if (box) box->setCurrentIndex(box->findData(data));
}

// For example, bounds 100 and 2048 with the unit Kbps give 100~2048Kbps.
std::string RangeText(int lower, int upper, const std::string& kbps) {
  char text[64];
  std::snprintf(text, sizeof text, "%d~%d%s", lower, upper, kbps.c_str());
  return text;
}

}  // namespace

CEncodePage::CEncodePage(QWidget* parent, PageContext context)
    : CParamPage(EncodeTemplate(context), kDialogId, parent, context),
      record_(std::make_unique<EncodePageRecord>()),
      locations_(std::make_unique<std::array<EncodeLocationRecord, 32>>()),
      table_(std::make_unique<DspEncodeTableRecord>()) {
  // The records start as zeros, so the tests in ResetControls below see no inputs, streams or
  // capabilities before a read has succeeded.
  std::memset(record_.get(), 0, sizeof *record_);
  std::memset(locations_->data(), 0, sizeof(EncodeLocationRecord) * locations_->size());
  std::memset(table_.get(), 0, sizeof *table_);
  // Five digits are enough for 65535 but still let 99999 through, so the handlers clamp the number
  // as well.
  LimitText(kMainCustom, 5);
  LimitText(kExtraCustom, 5);
  LimitText(kMainIFrame, 3);
  LimitText(kExtraIFrame, 3);
  LimitText(kChannelName, kNameBytes);
  if (CCfgManager* m = Context().manager) {
    const auto raw = [m](const char* key) { return m->GetConfigValue("CfgFunction", key); };
    // A missing key counts as on; the box is dropped only when the key is present and its leading
    // number is 0.
    mainAudioKept_ = raw("FUNC_Main_Audio").empty() || CCfgManager::LeadingInt(raw("FUNC_Main_Audio")) != 0;
    extraAudioKept_ = raw("FUNC_Assi_Audio").empty() || CCfgManager::LeadingInt(raw("FUNC_Assi_Audio")) != 0;
    limits_.manualResolution = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Manual_Resolution") != 0;
    audioEditSwitch_ = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Audio_Edit") != 0;
    iFrameSwitch_ = m->GetSwitchDefaultOff("CfgFunction", "FUNC_I_Frame") != 0;
    limits_.mainHigherAssist = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Encode_Main_Higher_Assist") != 0;
    limits_.twoCif = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Encode_BCIF_To_2CIF") != 0;
    showLocation_ = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Show_Osd_Location") != 0;
    limits_.showMaxFrame = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Show_Max_Frame") != 0;
    limits_.streamMulti = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Stream_Multi") != 0;
    limits_.heLFrameSpecial = m->GetSwitchDefaultOff("CfgFunction", "Func_Is_HE_L_Frame_Special") != 0;
    vehicle_ = m->GetConfigInt("CfgFunction", "FUNC_Show_Vehicle_TYPE", 0) == 1;
    const bool mjpeg = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Extra_MJPEG") != 0;
    ShowItem(kExtraCompression, mjpeg);
    ShowItem(kExtraCompressionLabel, mjpeg);
    EnableItem(kExtraCompression, mjpeg);
    // The extra compression list is filled once here. ResetControls enables or disables it but
    // does not clear it, so it must not be added to the lists cleared there without being
    // refilled.
    if (mjpeg) helpers::AddComboItem(Box(this, kExtraCompression), -1, "MJPEG", 0);
    SetCurSel(kExtraCompression, 0);
    // The lambda keeps the raw manager pointer, so the manager must outlive any use of limits_.
    limits_.frameLimit = [m](const std::string& key) { return m->GetConfigInt("CfgFunction", key, 0); };
  }
  // These edits get their lower bound only when focus leaves them, which eventFilter watches for.
  for (int id : {kMainCustom, kMainIFrame, kExtraIFrame}) {
    if (QWidget* edit = GetDlgItem(id)) edit->installEventFilter(this);
  }
  if (!mainAudioKept_) ShowItem(kMainAudio, false);
  if (!extraAudioKept_) ShowItem(kExtraAudio, false);
  // The page stays cleared and disabled until Load has a record to show.
  ResetControls(false);
}

// The edits outlive this part of the page: their last focus events must not reach it.
CEncodePage::~CEncodePage() {
  for (int id : {kMainCustom, kMainIFrame, kExtraIFrame}) {
    if (QWidget* edit = GetDlgItem(id)) edit->removeEventFilter(this);
  }
}

// Leaving an edit holds its number to the whole range: the custom bit rate to 0..10000
// (or the vendor's bounds), an I-frame interval to the stream's frame rate..149.
bool CEncodePage::eventFilter(QObject* watched, QEvent* event) {
  // With no channel shown there is no stream whose bounds could apply, so the event goes straight
  // to the base class.
  if (event->type() == QEvent::FocusOut && channel_ >= 0) {
    const uint32_t variant = record_->vendorVariant;
    const int klass = encode::ResolutionClass(*record_);
    if (watched == GetDlgItem(kMainCustom)) {
      // The lower bound belongs here and not in OnCustomEdit: applied to each keystroke, it would
      // replace the first 1 of 1600 before the rest was typed. With variant 2 and class 1, a typed
      // 900 is raised to 1600 on leaving; with class 2 the only value left is 2048.
      uint32_t low = 0, high = 10000;
      if (variant == 2 && klass == 1) low = 1600, high = 4096;
      if (variant == 2 && klass == 2) low = high = 2048;
      if (variant == 7 && klass == 1) {
        low = static_cast<uint32_t>(std::max(mainBounds_.lower, 0));
        high = static_cast<uint32_t>(std::max(mainBounds_.upper, 0));
      }
      // filling_ stays false here, so a change notice raised by the correction can still reach
      // OnCustomEdit and update the record.
      helpers::ClampEditNumber(Item<QLineEdit>(kMainCustom), low, high);
    } else if (watched == GetDlgItem(kMainIFrame) || watched == GetDlgItem(kExtraIFrame)) {
      const bool main = watched == GetDlgItem(kMainIFrame);
      // The stored rate is a byte and may exceed 149; capping it keeps the lower bound from
      // passing the upper. At rate 25 the interval is held to 25..149.
      const uint32_t rate = std::min<uint32_t>((main ? Main() : Extra()).frameRate, 149);
      helpers::ClampEditNumber(Item<QLineEdit>(main ? kMainIFrame : kExtraIFrame), rate, 149);
    }
  }
  return CParamPage::eventFilter(watched, event);
}

// The clamps make the reference valid even when channel_ is -1, but it then points at channel 0. A
// caller that writes must test channel_ first, or it would change a channel that is not on show.
StreamFormat& CEncodePage::Main() {
  return record_->channels[std::clamp(channel_, 0, 31)].mainStreams[std::clamp(mainIndex_, 0, 2)];
}
StreamFormat& CEncodePage::Extra() {
  return record_->channels[std::clamp(channel_, 0, 31)].extraStreams[std::clamp(extraIndex_, 0, 2)];
}

// Bundles the current position for the encode rules. A channel of -1 becomes 0 so that the rules
// can index the record.
encode::Cursor CEncodePage::At(bool main) const {
  return encode::Cursor{std::max(channel_, 0), mainIndex_, extraIndex_, main};
}

// Decides whether the extra side is shown, saved and recalculated along with the normal side.
// Table-driven devices (dspMode 2) count as having extras whatever the slot count says.
bool CEncodePage::ExtrasInUse() const {
  return encode::UsedSlots(*record_).extra > 0 || record_->capabilitySummary.dspMode == 2;
}

// Two batches run in turn: functions and version first, then the page itself, whose tasks depend
// on the channel count and on perChannel_. Only a successful encode read makes the page usable; a
// failed cover or watermark read merely turns that part off.
void CEncodePage::Load() {
  const PageContext& c = Context();
  CCfgManager* m = c.manager;
  bool encodeRead = false;
  int32_t got19 = 0, got21 = 0, got62 = 0;
  if (m && c.calls && c.tasks && c.runTasks) {
    int32_t gotFunctions = 0, gotVersion = 0;
    CParamTaskDlg first(this, *c.calls, *c.tasks);
    first.AddTask(CParamTaskDlg::kGet, kEncodePageFunctions, &gotFunctions, functions_, -1);
    first.AddTask(CParamTaskDlg::kGet, kEncodePageVersion, &gotVersion,
                  std::span<uint8_t>(reinterpret_cast<uint8_t*>(&version_), sizeof version_), -1);
    c.runTasks(first);
    // The location array and the mark arrays hold 32 entries, so a larger count is cut here,
    // before it is used as a loop bound.
    rawChannels_ = std::clamp(m->GetRawChannelCount(), 0, 32);
    limits_.rawChannels = rawChannels_;
    // With more than 16 raw channels and function 30, channels are read one at a time: channel 0
    // now, the others when EnsureChannelLoaded or OnCopy needs them. Cover areas are not read in
    // this mode.
    perChannel_ = m->HasFunction(30) != 0 && rawChannels_ > 16;
    // The encode, watermark and cover tasks all receive the same whole record as their buffer.
    const std::span<uint8_t> page(reinterpret_cast<uint8_t*>(record_.get()), sizeof *record_);
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    if (perChannel_) {
      batch.AddTask(CParamTaskDlg::kGet, kPageEncode, &got19, page, 0);
      batch.AddTask(CParamTaskDlg::kGet, kPageWaterMark, &got62, page, 0);
    } else {
      batch.AddTask(CParamTaskDlg::kGet, kPageWaterMark, &got62, page, -1);
      batch.AddTask(CParamTaskDlg::kGet, kPageCovers, &got21, page, -1);
      batch.AddTask(CParamTaskDlg::kGet, kPageEncode, &got19, page, -1);
    }
    // The batch holds pointers into this vector, so it must stay alive until runTasks returns,
    // although its values are not used afterwards.
    const std::vector<int32_t> reads = AddTableTasks(batch, CParamTaskDlg::kGet);
    c.runTasks(batch);
    encodeRead = got19 != 0;
  }
  loaded_ = encodeRead;
  if (!loaded_) {
    ResetControls(false);
  } else {
    // m cannot be null here, since loaded_ is set only after a read made inside the branch that
    // tested it.
    channelCount_ = std::clamp(m->GetChannelCount(), 0, 32);
    // The switch is read from the configuration once, the first time a table-driven device is
    // loaded.
    if (record_->capabilitySummary.dspMode == 2 && !encode8Read_) {
      limits_.encode8 = m->GetConfigInt("CfgFunction", "FUNC_Encode_8", 0) == 1;
      encode8Read_ = true;
    }
    // The marks record which channels hold data from the device. They stop EnsureChannelLoaded
    // from reading a channel twice, and OnSave hands them to the save tasks. Load starts over with
    // channel 0 alone marked.
    marks19_.fill(0);
    marks62_.fill(0);
    marks19_[0] = marks62_[0] = 1;
    if (!perChannel_) record_->coverAreasValid = got21 != 0 ? 1 : 0;
    record_->waterMarkValid = got62 != 0 ? 1 : 0;
    ResetControls(true);
    SetCurSel(kChannel, 0);
    // Without video inputs FillChannels leaves the list empty, so there is no channel to show.
    if (record_->videoInCount != 0) OnChannelChange();
  }
  // Filling the controls is not an edit by the user, so the changed state is cleared last.
  SetChanged(false);
  ShowLoaded();
}

// The table of a table-driven device and, with location titles, every channel's location
// record; the words the results go to (the batch writes them while it runs).
std::vector<int32_t> CEncodePage::AddTableTasks(CParamTaskDlg& batch, int tableKind) {
  // Slot 0 belongs to the table and slot ch + 1 to channel ch. The vector gets its full size
  // before any address is taken, because growing it would leave the batch with dangling pointers.
  // Returning it is fine: the element buffer stays where it is when a vector is moved.
  std::vector<int32_t> results(static_cast<size_t>(rawChannels_) + 1, 0);
  batch.AddTask(tableKind, kPageTable, &results[0],
                std::span<uint8_t>(reinterpret_cast<uint8_t*>(table_.get()), sizeof *table_), -1);
  if (!showLocation_) return results;
  for (int ch = 0; ch < rawChannels_; ++ch) {
    // Location records are queued as kRefresh even when the table goes out as kGet.
    batch.AddTask(CParamTaskDlg::kRefresh, kPageLocation, &results[static_cast<size_t>(ch) + 1],
                  std::span<uint8_t>(reinterpret_cast<uint8_t*>(&Location(ch)), sizeof(EncodeLocationRecord)), ch);
  }
  return results;
}

// Clears the lists and, when enable is true, fills them again from the record. It selects no
// channel, so a caller that wants one shown must set the channel list and call OnChannelChange
// afterwards.
void CEncodePage::ResetControls(bool enable) {
  filling_ = true;
  // With channel_ at -1 the next OnChannelChange skips StoreChannel, so the emptied controls are
  // not written over the record. It also makes a choice of the previous channel count as a change.
  channel_ = -1;
  mainIndex_ = extraIndex_ = 0;
  mainBounds_ = {0, 4096};
  extraBounds_ = {0, 4096};
  for (int id : {kMainStream, kMainRateControl, kMainFrameRate, kMainCompression, kMainResolution, kMainQuality, kChannel,
                 kExtraStream, kExtraRateControl, kExtraFrameRate, kExtraResolution, kExtraQuality, kMainBitRate,
                 kExtraBitRate}) {
    if (QComboBox* box = Box(this, id)) box->clear();
    EnableItem(id, enable);
  }
  for (int id : {kExtraCompression, kCoverSet, kTimeSet, kChannelSet, kSave, kCopy}) EnableItem(id, enable);
  SetItemText(kMainRange, "");
  SetItemText(kExtraRange, "");
  for (int id : {kMainIFrame, kExtraIFrame, kMainIFrameLabel, kExtraIFrameLabel, kMainIFrameRange, kExtraIFrameRange})
    ShowItem(id, false);
  const EncodePageRecord& r = *record_;
  if (r.capabilitySummary.dspMode == 2) ShowItem(kMainVideo, false);
  for (int id : {kLocationShow, kLocationSet, kLocationLabel, kLocationEdit}) ShowItem(id, showLocation_);
  if (!enable) {
    // Each way out has to release filling_, or OnCommand would go on ignoring the user.
    filling_ = false;
    return;
  }
  // Devices up to protocol level 4 have no bit-rate list, custom edit or range text; ShowBitRate
  // leaves the list empty for them.
  const bool newer = r.protocolLevel > 4;
  const bool classTwo = encode::ResolutionClass(r) == 2;
  for (int id : {kMainBitRateLabel, kMainBitRate, kMainCustom}) ShowItem(id, newer);
  for (int id : {kMainRangeLabel, kMainRange}) ShowItem(id, newer && !classTwo);
  FillChannels();
  const PageContext& c = Context();
  QComboBox* mainStreams = Box(this, kMainStream);
  // List positions serve as indexes into mainStreams. The vehicle layout is the exception, where
  // OnMainStreamChange turns position 1 into 2.
  mainStreams->addItem(QString::fromStdString(c.T("Rec_Normal")));
  if (r.mainStreamKinds == 1) {
    mainStreams->addItem(QString::fromStdString(c.T("Rec_Motion")));
    mainStreams->addItem(QString::fromStdString(c.T("Rec_Alarm")));
  } else if (r.mainStreamKinds == 2) {
    mainStreams->addItem(QString::fromStdString(c.T("Rec_Alarm")));
  }
  QComboBox* extraStreams = Box(this, kExtraStream);
  // The record has three extra slots per channel, so a larger count is cut to 3.
  const int extraCount = std::min<int>(r.extraStreamCount, 3);
  if (r.multiStreamLayout == 0) {
    for (int k = 1; k <= extraCount; ++k) {
      char text[32];
      std::snprintf(text, sizeof text, "Assistant_%d", k);
      extraStreams->addItem(QString::fromStdString(c.T(text)));
    }
  } else {
    extraStreams->addItem(QString::fromStdString(c.T("Assistant_1")));
    // This layout offers one extra stream or three: a count of 2 lists just the first.
    if (r.extraStreamCount == 3) {
      extraStreams->addItem(QString::fromStdString(c.T("Assistant_2")));
      extraStreams->addItem(QString::fromStdString(c.T("Assistant_3")));
    }
  }
  // Positions 0 and 1 are the values stored in bitRateControl, so CBR must stay ahead of VBR.
  for (int id : {kMainRateControl, kExtraRateControl}) {
    Box(this, id)->addItem("CBR");
    Box(this, id)->addItem("VBR");
  }
  QComboBox* compression = Box(this, kMainCompression);
  for (int bit = 0; bit < 8; ++bit) {
    if (r.capabilitySummary.compressionMask >> bit & 1u) helpers::AddComboItem(compression, -1, kCompressions[bit], bit);
  }
  if (compression->count() > 0) compression->setCurrentIndex(0);
  QComboBox* mainQuality = Box(this, kMainQuality);
  QComboBox* extraQuality = Box(this, kExtraQuality);
  if (limits_.showMaxFrame) {
    helpers::AddComboItem(mainQuality, -1, c.T("Best"), 6);
  }
  // Inserting at position 0 puts higher levels in front. A mask of 0x31 selects levels 1, 5 and 6,
  // and the normal list reads Best, Better, Worst. The extra list takes all six levels regardless
  // of the mask.
  for (int level = 1; level <= 6; ++level) {
    if (!limits_.showMaxFrame && (r.qualityMask >> (level - 1) & 1u)) helpers::AddComboItem(mainQuality, 0, c.T(kQualities[level - 1]), level);
    helpers::AddComboItem(extraQuality, 0, c.T(kQualities[level - 1]), level);
  }
  ApplyDeviceKindRules();
  // The switch counts as on when there is no manager to ask.
  limits_.lbfps = !c.manager || c.manager->GetSwitchDefaultOn("CfgFunction", "FUNC_LBFPS") != 0;
  filling_ = false;
}

void CEncodePage::FillChannels() {
  QComboBox* channels = Box(this, kChannel);
  if (record_->videoInCount == 0) {
    EnableItem(kChannel, false);
    return;
  }
  // Positions count from 0 and equal the channel number used throughout the page, while the text
  // shows ch + 1.
  for (int ch = 0; ch < channelCount_; ++ch) helpers::InsertNumberedItem(channels, ch, "Channel", ch + 1, Context().lang);
}

// Shows or hides the extra side as a whole. Audio additionally needs its configuration switch, the
// bit-rate controls need a protocol level above 4, and the range text is left out for resolution
// class 2.
void CEncodePage::ShowExtraStreamControls(bool show) {
  const EncodePageRecord& r = *record_;
  for (int id : {kExtraStreamLabel, kExtraAvLabel, kExtraFrameRateLabel, kExtraRateControlLabel, kExtraResolutionLabel,
                 kExtraQualityLabel, kExtraStream, kExtraFrameRate, kExtraRateControl, kExtraResolution, kExtraQuality,
                 kExtraVideo})
    ShowItem(id, show);
  ShowItem(kExtraAudio, show && extraAudioKept_);
  const bool newer = show && r.protocolLevel > 4;
  for (int id : {kExtraBitRateLabel, kExtraBitRate, kExtraCustom}) ShowItem(id, newer);
  for (int id : {kExtraRangeLabel, kExtraRange}) ShowItem(id, newer && encode::ResolutionClass(r) != 2);
}

void CEncodePage::ApplyDeviceKindRules() {
  const EncodePageRecord& r = *record_;
  CCfgManager* m = Context().manager;
  const bool extras = encode::ExtraSupported(r);
  ShowExtraStreamControls(extras);
  // Where extras are not supported the normal stream is the only one, so its video box is locked.
  EnableItem(kMainVideo, extras);
  if (m && m->IsNveDevice()) {
    CheckDlgButton(kMainVideo, 1);
    EnableItem(kMainVideo, false);
  }
  // This device type leaves early: its audio box is disabled and the overlay controls are left as
  // they were.
  if (r.deviceType == 16) {
    EnableItem(kMainAudio, false);
    return;
  }
  EnableItem(kMainAudio, true);
  // Overlay controls appear for types 20 to 24, or when cover areas were read and the protocol
  // level is above 4. That is why Load and OnRefresh set coverAreasValid before they call
  // ResetControls.
  const bool overlay = (r.deviceType >= 20 && r.deviceType <= 24) || (r.coverAreasValid != 0 && r.protocolLevel > 4);
  for (int id : {kOverlayLine, kOverlayLabel, kCoverLabel, kCoverMode, kCoverSet, kTimeShow, kChannelShow}) ShowItem(id, overlay);
  for (int id : {kLocationShow, kLocationSet, kLocationLabel, kLocationEdit}) ShowItem(id, showLocation_);
}

// Reads a channel the first time it is needed in per-channel mode. It does nothing in whole-device
// mode, for a channel outside 0..31, or for one already marked.
void CEncodePage::EnsureChannelLoaded(int channel) {
  const PageContext& c = Context();
  if (!perChannel_ || channel < 0 || channel >= 32 || marks19_[static_cast<size_t>(channel)] != 0) return;
  if (!c.calls || !c.tasks || !c.runTasks) return;
  int32_t got19 = 0, got62 = 0;
  const std::span<uint8_t> page(reinterpret_cast<uint8_t*>(record_.get()), sizeof *record_);
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  batch.AddTask(CParamTaskDlg::kGet, kPageEncode, &got19, page, channel);
  batch.AddTask(CParamTaskDlg::kGet, kPageWaterMark, &got62, page, channel);
  c.runTasks(batch);
  // A failed read leaves the marks at 0, so choosing the channel again repeats the attempt. The
  // encode result alone decides both marks.
  if (got19 != 0) marks19_[static_cast<size_t>(channel)] = marks62_[static_cast<size_t>(channel)] = 1;
}

void CEncodePage::OnChannelChange() {
  const int selected = GetCurSel(kChannel);
  // The entry has to be in the record before anything below shows it.
  EnsureChannelLoaded(selected);
  EncodePageRecord& r = *record_;
  if (selected >= 0 && selected < 32) {
    ShowItem(kAudioEdit, audioEditSwitch_);
    EncodeStreamFields(true, kAudioEditPart).Show(*this, r.channels[selected].mainStreams[0]);
  }
  if (selected < 0 || selected >= 32 || selected == channel_) return;
  // The controls still hold the previous channel's values, so they are stored while channel_ names
  // that channel.
  if (channel_ >= 0) StoreChannel();
  filling_ = true;
  // Audio boxes are shown for channels below the device's audio input count whose mask bit is set.
  // With a mask of 5, channels 0 and 2 qualify.
  const bool audioIn = selected < version_.audioInCount;
  ShowItem(kMainAudio, audioIn && mainAudioKept_ && (r.audioChannelMask >> selected & 1u));
  ShowItem(kExtraAudio,
           audioIn && extraAudioKept_ && encode::ExtraSupported(r) && (r.audioChannelMask >> selected & 1u));
  channel_ = selected;
  mainIndex_ = extraIndex_ = 0;
  SetCurSel(kMainStream, 0);
  SetCurSel(kExtraStream, 0);
  const ChannelEncodeEntry& entry = r.channels[channel_];
  filling_ = false;
  // ShowStream comes before ShowBitRate because it may replace a frame rate or resolution that is
  // not offered, and the bit-rate view is worked out from the record after that.
  ShowStream(true);
  ShowBitRate(true);
  if (ExtrasInUse()) {
    ShowStream(false);
    ShowBitRate(false);
  }
  const bool waterMark = r.waterMarkValid != 0;
  ShowItem(kWaterMark, waterMark);
  ShowItem(kWaterMarkSet, waterMark);
  QComboBox* cover = Box(this, kCoverMode);
  cover->clear();
  // A capability of 0 leaves the list empty, and OnCoverModeChange then disables the Set button. A
  // capability of 3 gives all four modes, whose data 0 to 3 double as the two blend bits.
  const uint8_t capability = entry.blendCapability;
  if (capability != 0) {
    const PageContext& c = Context();
    helpers::AddComboItem(cover, -1, c.T("Never"), 0);
    if (capability & 1u) helpers::AddComboItem(cover, -1, c.T("Preview"), 1);
    if (capability & 2u) helpers::AddComboItem(cover, -1, c.T("Monitor"), 2);
    if ((capability & 3u) == 3u) helpers::AddComboItem(cover, -1, c.T("All"), 3);
  }
  // filling_ is a plain flag that ShowStream and ShowBitRate leave false, so it has to be raised
  // again here. The fields are shown after the cover list is filled, since the stored mode can be
  // selected only once its item exists.
  filling_ = true;
  EncodeChannelFields().Show(*this, EncodeChannel{record_.get(), &Location(channel_), channel_});
  filling_ = false;
  // Called directly because filling_ kept OnCommand from seeing the new selection.
  OnCoverModeChange();
  if (mainIndex_ == 0) LockVehicleLists();
}

// Writes everything the controls hold for the current channel into the record. It must run before
// the channel changes, before a save and before a copy, because the name, the cover mode, the
// display switches and the typed numbers are gathered here.
void CEncodePage::StoreChannel() {
  if (channel_ < 0 || channel_ >= 32) return;
  EncodeChannel shown{record_.get(), &Location(channel_), channel_};
  EncodeChannelFields().Read(*this, shown);
  if (ExtrasInUse()) SaveStream(false);
  SaveStream(true);
  // The mirror copies mainStreams[0], so it comes after the normal stream has been saved.
  MirrorVehicleStream();
}

// Only channel kinds 1 and 2 are locked, and only in the vehicle layout.
bool CEncodePage::VehicleLocked() const {
  if (!vehicle_ || channel_ < 0) return false;
  const uint8_t kind = record_->channels[channel_].channelKind;
  return kind == 1 || kind == 2;
}

// A locked channel's normal stream keeps its frame rate, bit-rate control, resolution and
// bit rate; the lists stay disabled until the controls are reset.
void CEncodePage::LockVehicleLists() {
  if (!VehicleLocked()) return;
  for (int id : {kMainFrameRate, kMainRateControl, kMainResolution, kMainBitRate}) EnableItem(id, false);
}

// In the vehicle layout the motion stream is the normal stream's copy.
void CEncodePage::MirrorVehicleStream() {
  if (!vehicle_ || channel_ < 0 || channel_ >= 32) return;
  ChannelEncodeEntry& entry = record_->channels[channel_];
  entry.mainStreams[1] = entry.mainStreams[0];
}

void CEncodePage::OnMainStreamChange() {
  int index = GetCurSel(kMainStream);
  if (index < 0) return;
  // The vehicle layout edits the alarm stream under the motion stream's name.
  if (vehicle_ && index == 1) index = 2;
  if (!vehicle_) {
    // Outside the vehicle layout no list is locked, so the four are enabled whichever stream is
    // chosen.
    for (int id : {kMainFrameRate, kMainRateControl, kMainResolution, kMainBitRate}) EnableItem(id, true);
  } else if (index == 0 || index == 2) {
    LockVehicleLists();
  }
  index = std::min(index, 2);
  if (index == mainIndex_) return;
  // Main() follows mainIndex_, so the old stream must be saved before the index moves; otherwise
  // its control values would land in the new stream.
  SaveStream(true);
  MirrorVehicleStream();
  mainIndex_ = index;
  ShowStream(true);
  ShowBitRate(true);
}

// Rebuilds the resolution and frame-rate lists from what the device allows at this position. It
// selects the resolution itself, while the frame rate is selected by ShowStream afterwards.
void CEncodePage::FillFrameRates(bool main) {
  EncodePageRecord& r = *record_;
  const encode::Cursor at = At(main);
  const bool table = r.capabilitySummary.dspMode == 2;
  // A channel the table has no entry for keeps its lists as they are.
  if (table && at.channel >= static_cast<int>(std::min<uint32_t>(table_->entryCount, 32))) return;
  // For a table-driven device the limits depend on the frame rate now selected in the normal
  // stream's list, so it is read before that list is cleared further down.
  const encode::Limits limits =
      table ? encode::Encode8Limits(r, *table_, limits_, at, SelectedData(this, kMainFrameRate, -1))
            : encode::StreamLimits(r, limits_, at);
  StreamFormat& f = main ? Main() : Extra();
  QComboBox* resolutions = Box(this, main ? kMainResolution : kExtraResolution);
  resolutions->clear();
  for (const encode::Item& item : encode::ResolutionItems(r, limits_, at, limits.resolution, table_.get()))
    helpers::AddComboItem(resolutions, -1, Context().T(item.text), item.data);
  EncodeSelectData(resolutions, f.resolution);
  // An extra stream whose stored resolution is not offered takes the first one, in the record too.
  // A normal stream keeps its stored value and shows no selection.
  if (!main && resolutions->currentIndex() < 0 && resolutions->count() > 0) {
    resolutions->setCurrentIndex(0);
    f.resolution = static_cast<uint8_t>(resolutions->currentData().toInt());
  }
  QComboBox* rates = Box(this, main ? kMainFrameRate : kExtraFrameRate);
  rates->clear();
  for (const encode::Item& item : encode::FrameRateItems(r, limits_, at, limits.fps))
    helpers::AddComboItem(rates, -1, item.text, item.data);
}

// Quality is shown for protocol levels up to 4, for VBR (position 1), and for types 21 to 24. A
// type 10 device at level 5 set to CBR therefore hides it. The extra side also requires extras in
// use.
void CEncodePage::ShowQualityRule(bool main) {
  const EncodePageRecord& r = *record_;
  const int control = GetCurSel(main ? kMainRateControl : kExtraRateControl);
  bool show = r.protocolLevel <= 4 || control == 1 || (r.deviceType >= 21 && r.deviceType <= 24);
  if (!main) show = show && ExtrasInUse();
  ShowItem(main ? kMainQualityLabel : kExtraQualityLabel, show);
  ShowItem(main ? kMainQuality : kExtraQuality, show);
}

// Shows one stream and at the same time brings its record entry into line with what the device
// offers, so calling it can change the stored audio, video, frame rate and quality.
void CEncodePage::ShowStream(bool main) {
  if (channel_ < 0) return;
  filling_ = true;
  FillFrameRates(main);
  EncodePageRecord& r = *record_;
  StreamFormat& f = main ? Main() : Extra();
  // A stream without video carries no audio. This is checked before the next rule may force the
  // video on.
  if (f.videoEnable == 0) f.audioEnable = 0;
  const encode::Slots used = encode::UsedSlots(r);
  // With a single normal slot and no extra, the channel's only stream cannot be switched off.
  if (main && used.extra == 0 && used.main == 1) f.videoEnable = 1;
  // Any non-zero value becomes 1, so that OnVideo can compare it directly with the state of the
  // box.
  if (f.videoEnable != 0) f.videoEnable = 1;
  // A control value above 1 clears the selection; SaveStream then finds no position and keeps the
  // stored value.
  SetCurSel(main ? kMainRateControl : kExtraRateControl, f.bitRateControl <= 1 ? f.bitRateControl : -1);
  ShowQualityRule(main);
  QComboBox* rates = Box(this, main ? kMainFrameRate : kExtraFrameRate);
  EncodeSelectData(rates, f.frameRate);
  // A rate that is not offered is replaced by the list's last one, in the record too.
  if (rates->currentIndex() < 0 && rates->count() > 0) {
    rates->setCurrentIndex(rates->count() - 1);
    f.frameRate = static_cast<uint8_t>(rates->currentData().toInt());
  }
  if (main) {
    QComboBox* compression = Box(this, kMainCompression);
    EnableItem(kMainCompression, compression->count() > 0);
    EncodeSelectData(compression, f.compression);
  }
  EncodeSelectData(Box(this, main ? kMainResolution : kExtraResolution), f.resolution);
  QComboBox* quality = Box(this, main ? kMainQuality : kExtraQuality);
  // With this switch the normal list holds a single item of level 6, so the record is set to
  // match.
  if (main && limits_.showMaxFrame) {
    quality->setCurrentIndex(0);
    f.quality = 6;
  } else {
    EncodeSelectData(quality, f.quality);
    if (quality->currentIndex() < 0 && quality->count() > 0) {
      quality->setCurrentIndex(quality->count() - 1);
      f.quality = static_cast<uint8_t>(quality->currentData().toInt());
    }
  }
  // An interval of 255 is treated as no interval: the edit is hidden, SaveStream skips hidden
  // interval edits, and so the 255 survives a save.
  const bool iFrame = f.iFrameInterval != 255 && r.protocolLevel > 4 && iFrameSwitch_;
  const int edit = main ? kMainIFrame : kExtraIFrame;
  const unsigned parts = kVideoPart | ((main ? mainAudioKept_ : extraAudioKept_) ? kAudioPart : 0u) | (iFrame ? kIFramePart : 0u);
  EncodeStreamFields(main, parts).Show(*this, f);
  // The int braces give the list one element type; mixing the int with enumerators would leave the
  // loop nothing to deduce.
  for (int id : {edit, int{main ? kMainIFrameLabel : kExtraIFrameLabel}, int{main ? kMainIFrameRange : kExtraIFrameRange}})
    ShowItem(id, iFrame);
  filling_ = false;
}

// Reads back the controls that have no handler writing them at once. Video, audio, resolution and
// frame rate are absent because OnVideo, OnAudio, OnResolution and OnFrameRate have already put
// them in the record.
void CEncodePage::SaveStream(bool main) {
  if (channel_ < 0) return;
  StreamFormat& f = main ? Main() : Extra();
  const int control = GetCurSel(main ? kMainRateControl : kExtraRateControl);
  if (control >= 0) f.bitRateControl = static_cast<uint8_t>(control);
  if (main) f.compression = static_cast<uint8_t>(SelectedData(this, kMainCompression, f.compression));
  f.quality = static_cast<uint8_t>(SelectedData(this, main ? kMainQuality : kExtraQuality, f.quality));
  unsigned parts = kAudioEditPart;
  QComboBox* rates = Box(this, main ? kMainBitRate : kExtraBitRate);
  if (rates && rates->currentIndex() >= 0) {
    const int value = rates->currentData().toInt();
    // Item data 2048 is stored as the rate, and 0 is the custom item, which takes the number from
    // the edit. Data whose low 16 bits are zero but which is not 0, such as 65536, keeps the
    // stored rate.
    if ((value & 0xFFFF) != 0) {
      f.bitRate = static_cast<uint16_t>(value);
    } else if (value == 0) {
      parts |= kCustomPart;  // the typed rate, at least the lower bound
    }
  }
  const int iEdit = main ? kMainIFrame : kExtraIFrame;
  // isHidden tells whether the edit itself was hidden. isVisible would also be false while the
  // whole page is out of sight, and a typed interval would then be lost.
  if (record_->protocolLevel > 4 && GetDlgItem(iEdit) && !GetDlgItem(iEdit)->isHidden()) parts |= kIFramePart;
  // The lower bound is enforced here even if the edit never lost focus: with a lower bound of
  // 1600, a typed 900 is stored as 1600.
  EncodeStreamFields(main, parts, main ? mainBounds_.lower : extraBounds_.lower).Read(*this, f);
}

// Recalculates the bounds, the list and the selected rate from the record, and writes the
// resulting rate back into the stream.
void CEncodePage::ShowBitRate(bool main) {
  if (channel_ < 0) return;
  filling_ = true;
  const EncodePageRecord& r = *record_;
  const PageContext& c = Context();
  const encode::BitRateView view = encode::ShowBitRate(r, limits_, At(main), c.T("Custom"));
  StreamFormat& f = main ? Main() : Extra();
  f.bitRate = static_cast<uint16_t>(std::clamp(view.bitRate, 0, 65535));
  (main ? mainBounds_ : extraBounds_) = view.bounds;
  const int rangeId = main ? kMainRange : kExtraRange;
  // For this variant the extra stream's range text is a fixed figure instead of the calculated
  // bounds.
  if (!main && r.vendorVariant == 4) {
    SetItemText(rangeId, "192" + c.T("Kbps"));
  } else if (r.protocolLevel > 4) {
    SetItemText(rangeId, RangeText(view.bounds.lower, view.bounds.upper, c.T("Kbps")));
  } else {
    SetItemText(rangeId, "");
  }
  if (r.protocolLevel > 4) {
    const int customId = main ? kMainCustom : kExtraCustom;
    EncodeStreamFields(main, kCustomPart).Show(*this, f);
    QComboBox* list = Box(this, main ? kMainBitRate : kExtraBitRate);
    list->clear();
    for (const encode::Item& item : view.items) helpers::AddComboItem(list, -1, item.text, item.data);
    list->setCurrentIndex(view.selected);
    // The custom edit follows the view, and on the extra side it also needs extras in use.
    ShowItem(customId, view.customShown && (main || ExtrasInUse()));
  }
  filling_ = false;
}

// Applies a new resolution to its own stream first and then redraws the other one, whose choices
// can depend on it.
void CEncodePage::OnResolution(bool main) {
  const int code = SelectedData(this, main ? kMainResolution : kExtraResolution, -1);
  if (code < 0 || channel_ < 0) return;
  for (bool kind : {main, !main}) {
    if (kind != main && !ExtrasInUse()) break;
    StreamFormat& f = kind ? Main() : Extra();
    if (kind == main) {
      // The record is changed before ShowStream runs, because that call rebuilds the lists and
      // selects from the record.
      f.resolution = static_cast<uint8_t>(code);
      encode::ApplyResolutionToGroup(*record_, limits_, At(main), code);
    }
    ShowStream(kind);
    if (f.iFrameInterval != 255) {
      // The interval follows the frame rate at twice its value, up to 149: a rate of 25 gives 50,
      // and a rate of 100 gives 149. FrameRateValue turns the stored byte into a rate first, since
      // older protocol levels store a code.
      f.iFrameInterval = static_cast<uint8_t>(
          std::min(149, 2 * encode::FrameRateValue(f.frameRate, record_->videoStandard, record_->protocolLevel)));
      if (record_->protocolLevel > 4 && iFrameSwitch_) EncodeStreamFields(kind, kIFramePart).Show(*this, f);
    }
    ShowBitRate(kind);
  }
}

// The list's item data is the rate (or the legacy code), whatever gaps the list has.
void CEncodePage::OnFrameRate(bool main) {
  const int picked = SelectedData(this, main ? kMainFrameRate : kExtraFrameRate, -1);
  if (picked < 0 || channel_ < 0) return;
  StreamFormat& f = main ? Main() : Extra();
  f.frameRate = static_cast<uint8_t>(picked);
  // The doubling is limited to levels above 4, where the item data is the rate itself: 30 gives
  // 60. Older devices store a code, which cannot be doubled.
  if (record_->protocolLevel > 4 && f.iFrameInterval != 255) f.iFrameInterval = static_cast<uint8_t>(std::min(149, 2 * picked));
  // The stream the user changed comes first, so the other side is drawn from the updated record.
  for (bool kind : {main, !main}) {
    if (kind != main && !ExtrasInUse()) break;
    ShowStream(kind);
    ShowBitRate(kind);
  }
}

void CEncodePage::OnVideo(bool main) {
  if (channel_ < 0) return;
  StreamFormat& f = main ? Main() : Extra();
  const uint8_t state = IsDlgButtonChecked(main ? kMainVideo : kExtraVideo) == 1 ? 1 : 0;
  // Nothing to do when the box agrees with the record, which ShowStream has reduced to 0 or 1.
  if (state == f.videoEnable) return;
  f.videoEnable = state;
  if (!main && state == 0) {
    CheckDlgButton(kExtraAudio, 0);
    f.audioEnable = 0;
  }
  // Both sides are redrawn after the switch. ShowStream may also turn the normal stream's video
  // back on when it is the channel's only stream.
  for (bool kind : {main, !main}) {
    if (kind != main && !ExtrasInUse()) break;
    ShowStream(kind);
    ShowBitRate(kind);
  }
}

// Audio needs video in the same stream, so a tick made without video is taken back at once.
void CEncodePage::OnAudio(bool main) {
  if (channel_ < 0) return;
  StreamFormat& f = main ? Main() : Extra();
  const int id = main ? kMainAudio : kExtraAudio;
  if (f.videoEnable) {
    f.audioEnable = IsDlgButtonChecked(id) == 1 ? 1 : 0;
  } else {
    f.audioEnable = 0;
    CheckDlgButton(id, 0);
  }
}

void CEncodePage::OnBitRateList(bool main) {
  if (channel_ < 0) return;
  QComboBox* list = Box(this, main ? kMainBitRate : kExtraBitRate);
  const int customId = main ? kMainCustom : kExtraCustom;
  // Without a selection there is no custom item to serve, so the edit is hidden and the stored
  // rate stays.
  if (list->currentIndex() < 0) {
    ShowItem(customId, false);
    return;
  }
  const int value = list->currentData().toInt();
  StreamFormat& f = main ? Main() : Extra();
  if (value != 0) {
    f.bitRate = static_cast<uint16_t>(value);
    ShowItem(customId, false);
    return;
  }
  if (main) {
    const uint32_t variant = record_->vendorVariant;
    // The custom edit starts at 1800 for variant 5, at 1600 for variant 2 or a non-zero resolution
    // class, and otherwise at the rate in use.
    const int start = variant == 5 ? 1800 : (variant == 2 || encode::ResolutionClass(*record_) != 0) ? 1600 : f.bitRate;
    // filling_ keeps this starting number from passing through OnCustomEdit. It enters the record
    // once the user types or SaveStream reads the edit.
    filling_ = true;
    SetDlgItemInt(customId, start, false);
    filling_ = false;
  }
  ShowItem(customId, true);
}

// While the user types, only the upper bound is applied; the lower one waits until focus leaves
// the edit or the stream is saved.
void CEncodePage::OnCustomEdit(bool main) {
  const int id = main ? kMainCustom : kExtraCustom;
  const int upper = main ? mainBounds_.upper : extraBounds_.upper;
  filling_ = true;
  helpers::ClampEditNumber(Item<QLineEdit>(id), 0, static_cast<uint32_t>(std::max(upper, 0)));
  filling_ = false;
  QWidget* edit = GetDlgItem(id);
  // Number changes in a hidden edit are not the user's choice of rate and must not replace the one
  // picked from the list.
  if (channel_ < 0 || !edit || edit->isHidden()) return;
  bool ok = false;
  const int typed = GetDlgItemInt(id, &ok, false);
  if (ok) (main ? Main() : Extra()).bitRate = static_cast<uint16_t>(typed);
}

void CEncodePage::OnIFrameEdit(bool main) {
  const int id = main ? kMainIFrame : kExtraIFrame;
  filling_ = true;
  // Typing is held to 0..149, and eventFilter raises the number to the frame rate when focus
  // leaves the edit.
  helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 149);
  filling_ = false;
  if (channel_ < 0) return;
  StreamFormat& f = main ? Main() : Extra();
  SetItemText(main ? kMainIFrameRange : kExtraIFrameRange, std::to_string(f.frameRate) + "~149");
  QWidget* edit = GetDlgItem(id);
  if (!edit || edit->isHidden()) return;
  bool ok = false;
  const int typed = GetDlgItemInt(id, &ok, false);
  if (!ok) return;
  f.iFrameInterval = static_cast<uint8_t>(typed);
  // The bit-rate view is worked out from the record, so it is refreshed once the new interval is
  // in place.
  ShowBitRate(main);
}

void CEncodePage::OnCoverModeChange() {
  if (channel_ < 0) return;
  const int mode = SelectedData(this, kCoverMode, -1);
  // No selection gives -1, and the stored mode is then left alone.
  if (mode >= 0) {
    record_->channels[channel_].blendMask = static_cast<uint8_t>(mode);
    if (record_->coverAreasValid) {
      // Never also drops the active areas, so ApplyCoverMode clears the blend flags of every area
      // in use.
      if (mode == 0) record_->coverBlocks[channel_].activeCount = 0;
      ApplyCoverMode();
    }
  }
  // Setting areas makes sense only with a mode other than Never. The count test covers an empty
  // list, where mode is -1.
  EnableItem(kCoverSet, mode != 0 && Box(this, kCoverMode)->count() > 0);
}

// Areas in use cover what the mode says; the others cover nothing.
void CEncodePage::ApplyCoverMode() {
  // channel_ must be valid here; the callers have tested it. With mode 3, areaCount 4 and
  // activeCount 2, areas 0 and 1 get both flags and areas 2 and 3 get none.
  CoverAreaBlock& block = record_->coverBlocks[channel_];
  const uint8_t mode = record_->channels[channel_].blendMask;
  for (int k = 0; k < std::min<int>(block.areaCount, 16); ++k) {
    const bool active = k < block.activeCount;
    block.areas[k].previewBlend = active ? (mode & 1u) : 0;
    block.areas[k].encodeBlend = active ? (mode >> 1 & 1u) : 0;
  }
}

void CEncodePage::OnCoverArea() {
  if (channel_ < 0) return;
  CCoverAreaDlg dialog(this, Context());
  dialog.SetChannel(channel_);
  const bool areas = record_->coverAreasValid != 0;
  // Devices that sent cover areas edit the block of areas; the others edit the single rectangle in
  // the channel entry.
  if (areas) dialog.SetAreas(&record_->coverBlocks[channel_]);
  else dialog.SetRect(&record_->channels[channel_].legacyCoverRect);
  if (dialog.DoModal() != platform::IDOK) return;
  // Accepting the dialog may leave a different set of active areas, so their flags are derived
  // again from the mode.
  if (areas && record_->channels[channel_].blendMask != 0) ApplyCoverMode();
}

void CEncodePage::OnColour() {
  if (channel_ < 0) return;
  CEncodeColorDlg dialog(this, Context());
  // The dialog writes straight into the record when accepted, so its result needs no handling. The
  // same holds for the location dialog below.
  dialog.SetPeriods(record_->channels[channel_].picturePeriods, channel_);
  dialog.DoModal();
}

void CEncodePage::OnWaterMarkSet() {
  if (channel_ < 0) return;
  CWaterMarkDlg dialog(this, Context());
  dialog.SetBlock(&record_->waterMarks[channel_], channel_);
  dialog.DoModal();
}

void CEncodePage::OnLocation() {
  if (channel_ < 0) return;
  CEncodeLocationDlg dialog(this, Context());
  dialog.SetRecord(&Location(channel_), channel_);
  dialog.DoModal();
}

void CEncodePage::OnOsd(int id) {
  if (channel_ < 0) return;
  ChannelEncodeEntry& entry = record_->channels[channel_];
  // The last case stands for kLocationSet, the only other id OnCommand passes in.
  OsdBlock* block = id == kTimeSet ? &entry.timeOsd : id == kChannelSet ? &entry.channelOsd : &Location(channel_).locationOsd;
  const char* title = id == kTimeSet ? "Time Display" : id == kChannelSet ? "Channel Display" : "Location Display";
  COsdPositionDlg dialog(this, Context());
  dialog.SetOsd(block, channel_, Context().T(title));
  dialog.DoModal();
}

void CEncodePage::OnSave() {
  const PageContext& c = Context();
  // Without a successful read the record does not hold the device's settings, and saving it would
  // overwrite them.
  if (!loaded_) return;
  // The last edits exist only in the controls until StoreChannel moves them into the record that
  // the tasks send.
  if (channel_ >= 0 && GetCurSel(kMainStream) >= 0) StoreChannel();
  EncodePageRecord& r = *record_;
  // A watermark that is switched on for the channel on show must have a text. This runs after
  // StoreChannel, but before any task is queued.
  if (IsDlgButtonChecked(kWaterMark) == 1 && channel_ >= 0 && r.waterMarks[channel_].text[0] == '\0') {
    ui::ModalMessageBox(this, c.T("WaterMark cann't be NULL."), c.T("Error"), platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  // On conflict the save stops before anything is sent, and the message names the highest rate
  // allowed.
  if (encode::IsEncode8(r, limits_) && encode::Encode8D1Conflict(r)) {
    char text[256];
    std::snprintf(text, sizeof text, "%s %d %s", c.T("please make sure each channel is no more than").c_str(),
                  encode::Encode8Level(r), c.T("FPS for D1 resolution.").c_str());
    ui::ModalMessageBox(this, text, c.T("Info"), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  encode::Encode8LowerExtraRates(r, *table_, limits_);
  if (!c.calls || !c.tasks || !c.runTasks) return;
  // Every save has its result; each is tried, and any refused one fails the whole save.
  int32_t saved19 = 0, saved21 = 0, saved62 = 0, ignored = 0;
  // Sized before the batch is built, since each save task keeps the address of its own element.
  std::vector<int32_t> savedLocations(static_cast<size_t>(std::max(rawChannels_, 0)), 0);
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  const std::span<uint8_t> page(reinterpret_cast<uint8_t*>(record_.get()), sizeof *record_);
  // Cover areas are saved only where Load read them, which excludes per-channel mode.
  const bool covers = !perChannel_ && r.coverAreasValid != 0;
  const bool waterMarks = r.waterMarkValid != 0;
  // The mark arrays travel as a plain address in the task's last argument. They are members of the
  // page, so they outlive the batch.
  const auto marks = [](const std::array<uint32_t, 32>& m) { return reinterpret_cast<intptr_t>(m.data()); };
  if (covers) batch.AddTask(CParamTaskDlg::kSave, kPageCovers, &saved21, record_.get(), -1);
  if (waterMarks) batch.AddTask(CParamTaskDlg::kSave, kPageWaterMark, &saved62, record_.get(), -1, marks(marks62_));
  batch.AddTask(CParamTaskDlg::kSave, kPageEncode, &saved19, record_.get(), -1, marks(marks19_));
  // The read-backs are queued behind the saves and refill the same record. Their results go to one
  // shared word because only the saves decide the outcome.
  if (covers) batch.AddTask(CParamTaskDlg::kRefresh, kPageCovers, &ignored, page, -1);
  if (waterMarks) batch.AddTask(CParamTaskDlg::kRefresh, kPageWaterMark, &ignored, page, -1);
  batch.AddTask(CParamTaskDlg::kRefresh, kPageEncode, &ignored, page, -1);
  if (showLocation_) {
    for (int ch = 0; ch < rawChannels_; ++ch) {
      batch.AddTask(CParamTaskDlg::kSave, kPageLocation, &savedLocations[static_cast<size_t>(ch)], &Location(ch), ch);
    }
  }
  const int outcome = c.runTasks(batch);
  const bool locationsSaved =
      !showLocation_ || std::all_of(savedLocations.begin(), savedLocations.end(), [](int32_t done) { return done != 0; });
  // Pages that were not queued must not count as failures, hence the flag beside each result. On
  // failure SetChanged is not reached, so the page keeps its changed state.
  if (outcome == platform::IDCANCEL || saved19 == 0 || (covers && saved21 == 0) || (waterMarks && saved62 == 0) ||
      !locationsSaved) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CEncodePage::OnRefresh() {
  const PageContext& c = Context();
  const int s = std::max(GetCurSel(kChannel), 0);
  // The entry is cleared so that no old values remain in it if the read fails; the mask keeps the
  // index inside the 32 entries.
  std::memset(&record_->channels[s & 31], 0, sizeof(ChannelEncodeEntry));
  int32_t got19 = 0, got21 = 0, got62 = 0;
  if (c.calls && c.tasks && c.runTasks) {
    const std::span<uint8_t> page(reinterpret_cast<uint8_t*>(record_.get()), sizeof *record_);
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // In per-channel mode only the selected channel is fetched again.
    if (perChannel_) {
      batch.AddTask(CParamTaskDlg::kRefresh, kPageEncode, &got19, page, s);
      batch.AddTask(CParamTaskDlg::kRefresh, kPageWaterMark, &got62, page, s);
    } else {
      batch.AddTask(CParamTaskDlg::kRefresh, kPageCovers, &got21, page, -1);
      batch.AddTask(CParamTaskDlg::kRefresh, kPageEncode, &got19, page, -1);
      batch.AddTask(CParamTaskDlg::kRefresh, kPageWaterMark, &got62, page, -1);
    }
    const std::vector<int32_t> reads = AddTableTasks(batch, CParamTaskDlg::kRefresh);
    c.runTasks(batch);
  }
  loaded_ = got19 != 0;
  if (!loaded_) {
    ResetControls(false);
    // Refresh stays available so that the user can try again.
    EnableItem(kRefresh, true);
    ShowOperationFailed();
    return;
  }
  if (!perChannel_) record_->coverAreasValid = got21 != 0 ? 1 : 0;
  record_->waterMarkValid = got62 != 0 ? 1 : 0;
  // ResetControls sets channel_ to -1, so the OnChannelChange below does not store the old
  // controls over the data just read.
  ResetControls(true);
  SetCurSel(kChannel, s);
  OnChannelChange();
  SetChanged(false);
}

void CEncodePage::OnCopy() {
  if (channel_ < 0) return;
  EncodePageRecord& r = *record_;
  const int group = r.capabilitySummary.powerGroupSize;
  // Channels are counted from the top bit: channel 0 is 0x80000000. With a group size of 4 and
  // channel 5 on show, first is 4 and allowed becomes 0x0F000000, which is channels 4 to 7.
  uint32_t allowed = 0xFFFFFFFFu;
  if (group > 1 && r.capabilitySummary.powerSharingMode == 1) {
    allowed = 0;
    const int first = channel_ / group * group;
    for (int ch = first; ch < std::min(first + group, 32); ++ch) allowed |= 0x80000000u >> ch;
  }
  configkit::CChannelCopyDlg dialog(this);
  dialog.SetRange(channel_, channelCount_, allowed, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  // Edits not yet stored must be in the source entry before it is copied.
  StoreChannel();
  uint32_t targets = 0;
  int value = 0;
  dialog.GetResult(&targets, &value);
  // Masked again, so that the result stays within the group whatever the dialog returns.
  targets &= allowed;
  const PageContext& c = Context();
  // The copy below replaces only part of a target's entry, so targets not read so far are fetched
  // first to give the rest, such as the name, real values.
  if (perChannel_ && c.calls && c.tasks && c.runTasks) {
    const std::span<uint8_t> page(reinterpret_cast<uint8_t*>(record_.get()), sizeof *record_);
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    std::vector<int> reading;
    std::vector<int32_t> got(32, 0);
    for (int n = 0; n < std::min(channelCount_, 32); ++n) {
      if (n == channel_ || !(targets & (0x80000000u >> n)) || marks19_[static_cast<size_t>(n)] != 0) continue;
      batch.AddTask(CParamTaskDlg::kGet, kPageEncode, &got[static_cast<size_t>(n)], page, n);
      batch.AddTask(CParamTaskDlg::kGet, kPageWaterMark, nullptr, page, n);
      reading.push_back(n);
    }
    if (!reading.empty()) c.runTasks(batch);
    for (int n : reading) {
      if (got[static_cast<size_t>(n)] != 0) marks19_[static_cast<size_t>(n)] = marks62_[static_cast<size_t>(n)] = 1;
    }
  }
  const auto refuse = [&] {
    ui::ModalMessageBox(this, c.T("Cann't copy!"), c.T("Info"), platform::MB_OK | platform::MB_ICONINFORMATION);
  };
  // This check covers all targets together and runs before the first copy, so a refusal here
  // changes no channel.
  if (encode::HeavyD1CopyRefused(r, limits_, channel_, targets)) {
    refuse();
    return;
  }
  const ChannelEncodeEntry& from = r.channels[channel_];
  for (int n = 0; n < std::min(channelCount_, 32); ++n) {
    if (n == channel_ || !(targets & (0x80000000u >> n))) continue;
    // The targets copied before a refused one keep their copy.
    if (encode::LeaderCopyRefused(r, *table_, limits_, channel_, n)) {
      refuse();
      return;
    }
    ChannelEncodeEntry& to = r.channels[n];
    // Fields are copied one by one because the name, the channel kind and the blend capability
    // belong to the target and must stay. The copies live in the record until OnSave sends them.
    to.blendMask = from.blendMask;
    std::memcpy(to.mainStreams, from.mainStreams, sizeof to.mainStreams);
    std::memcpy(to.extraStreams, from.extraStreams, sizeof to.extraStreams);
    to.legacyCoverRect = from.legacyCoverRect;
    to.channelOsd = from.channelOsd;
    to.timeOsd = from.timeOsd;
    std::memcpy(to.picturePeriods, from.picturePeriods, sizeof to.picturePeriods);
    Location(n) = Location(channel_);
    if (r.coverAreasValid) r.coverBlocks[n] = r.coverBlocks[channel_];
    if (r.waterMarkValid) r.waterMarks[n] = r.waterMarks[channel_];
  }
}

void CEncodePage::FilterName() {
  const std::string text = GetItemText(kChannelName);
  std::string kept;
  for (char ch : text) {
    // strchr also matches the closing zero of the list, so a zero character needs its own test to
    // be kept. The listed characters are all ASCII, so no byte of a multi-byte UTF-8 character
    // matches. Gate<1> becomes Gate1.
    if (!std::strchr(kForbidden, ch) || ch == '\0') kept += ch;
  }
  kept = Utf8TruncateBytes(kept, kNameBytes);
  // An unchanged text is not written back, which leaves the edit undisturbed during normal typing.
  if (kept == text) return;
  filling_ = true;
  SetItemText(kChannelName, kept);
  filling_ = false;
}

void CEncodePage::OnCommand(int id, int code) {
  // Code that fills controls raises filling_, so their change notices end here and are not taken
  // for user input.
  if (filling_) return;
  if (code == kEditChange) {
    switch (id) {
      case kChannelName: FilterName(); break;
      case kMainCustom: OnCustomEdit(true); break;
      case kExtraCustom: OnCustomEdit(false); break;
      case kMainIFrame: OnIFrameEdit(true); break;
      case kExtraIFrame: OnIFrameEdit(false); break;
      default: break;
    }
    return;
  }
  if (code == kSelChange) {
    switch (id) {
      case kChannel: OnChannelChange(); break;
      case kMainStream: OnMainStreamChange(); break;
      case kExtraStream: {
        const int index = GetCurSel(kExtraStream);
        if (index < 0 || index == extraIndex_) break;
        // As with the normal stream, the old extra stream is saved before extraIndex_ moves.
        SaveStream(false);
        extraIndex_ = std::min(index, 2);
        ShowStream(false);
        ShowBitRate(false);
        break;
      }
      case kMainResolution: OnResolution(true); break;
      case kExtraResolution: OnResolution(false); break;
      case kMainFrameRate: OnFrameRate(true); break;
      case kExtraFrameRate: OnFrameRate(false); break;
      // A change of rate control only affects whether quality is shown; SaveStream stores the
      // choice later.
      case kMainRateControl: ShowQualityRule(true); break;
      case kExtraRateControl: ShowQualityRule(false); break;
      case kMainBitRate: OnBitRateList(true); break;
      case kExtraBitRate: OnBitRateList(false); break;
      case kCoverMode: OnCoverModeChange(); break;
      default: break;
    }
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kCopy: OnCopy(); break;
    case kMainVideo: OnVideo(true); break;
    case kExtraVideo: OnVideo(false); break;
    case kMainAudio: OnAudio(true); break;
    case kExtraAudio: OnAudio(false); break;
    case kCoverSet: OnCoverArea(); break;
    case kColourSet: OnColour(); break;
    case kWaterMarkSet: OnWaterMarkSet(); break;
    case kLocationEdit: OnLocation(); break;
    case kTimeSet:
    case kChannelSet:
    case kLocationSet: OnOsd(id); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
