#pragma once
// The decode-card management dialog on the generated skin, in two settings:
//  - CardCoreDouble: a core of 16 main windows and a card of four display channels of four
//    regions (decode channels 4j .. 4j + 3 on display j), as the software board has them,
//    that records the card calls and log rows and keeps its store in a temporary folder;
//  - DecodeCardBoardFixture: the program's core over the software board (four type-1 DSPs,
//    or no board file), its log of board-layer commands, and devsim on loopback for
//    pictures on the TV outputs.
// Both with the modal double and helpers that work the controls as the operator does.
#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "View/decoders/CDecodeCardManageDlg.h"
#include "core/IDecodeCardCore.h"
#include "libs/cardlink/CardLink.h"
#include "libs/qbx/QbxTest.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "sdk/trimedia/TmSim.h"
#include "tests/support/Artefacts.h"
#include "tests/support/Await.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/LiveCoreFixture.h"
#include "tests/support/SkinProgram.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

namespace fs = std::filesystem;
using Dlg = CDecodeCardManageDlg;

class CardCoreDouble : public IDecodeCardCore {
 public:
  explicit CardCoreDouble(const fs::path& folder, int displays = 4) : displays_(displays) {
    store.Load((folder / "VDCConfig.xml").string());
  }
  int WindowCount() const override { return windows; }
  int GetDecodeCardInfo(int& displayChannels, int& decodeChannels) override {
    displayChannels = displays_;
    decodeChannels = displays_ * 4;
    return 0;
  }
  int GetDisplayChannel(int index, DisplayChannelInfo& out) override {
    if (index < 0 || index >= displays_) return -1;
    out.index = index;
    out.regionCount = 4;
    for (int k = 0; k < 4; ++k) out.decodeChannel[static_cast<size_t>(k)] = 4 * index + k;
    out.marginLeft = 56;
    out.marginTop = 18;
    out.marginRight = 800;
    out.marginBottom = 576;
    return 0;
  }
  int SetDisplayMode(int display, int mode) override {
    calls.push_back("mode " + std::to_string(display) + " " + std::to_string(mode));
    return 0;
  }
  int SetDisplayBrightness(int display, int value) override {
    calls.push_back("brightness " + std::to_string(display) + " " + std::to_string(value));
    return 0;
  }
  int SetTvMargin(int display, int left, int top, int right, int bottom) override {
    calls.push_back("margin " + std::to_string(display) + " " + std::to_string(left) + " " + std::to_string(top) +
                    " " + std::to_string(right) + " " + std::to_string(bottom));
    return 0;
  }
  CVdcOutputConfig& VdcOutputs() override { return store; }
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo, int, int, int,
                   int, int64_t, int64_t, int64_t) override {
    logs.push_back(std::to_string(logType) + "/" + std::to_string(subType) + " " + info + "|" + otherInfo);
  }
  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

  int windows = 16;
  CVdcOutputConfig store;
  std::vector<std::string> calls;
  std::vector<std::string> logs;

 private:
  int displays_;
};

// The area-mode pictures of the build's resources into a program folder.
inline void CopyAreaModePictures(const fs::path& program) {
  for (const char* mode : {"1", "4", "9", "16", "32"}) {
    const std::string name = std::string("VDC_OutPutMode_") + mode + ".bmp";
    std::error_code ec;
    fs::copy_file(kBuiltResources / name, program / name, ec);
    EXPECT_FALSE(ec) << name;
  }
}

// Operator actions and reads on the dialog.
struct DlgHands {
  // Picks the combo item at the index as a choice in its list does.
  static void Choose(Dlg& dialog, int id, int index) {
    auto* combo = dialog.Item<QComboBox>(id);
    ASSERT_NE(combo, nullptr) << id;
    ASSERT_LT(index, combo->count()) << id;
    ASSERT_TRUE(combo->isEnabled()) << id;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  static std::vector<std::string> Items(Dlg& dialog, int id) {
    std::vector<std::string> items;
    auto* combo = dialog.Item<QComboBox>(id);
    for (int i = 0; combo && i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
  }
  static void Click(Dlg& dialog, int id) {
    auto* button = dialog.Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // One press of an up-down control's arrow (+1 up or right, -1 down or left).
  static void Step(Dlg& dialog, int spin, int step, int times = 1) {
    QWidget* control = dialog.GetDlgItem(spin);
    ASSERT_NE(control, nullptr) << spin;
    auto* arrow = control->findChild<QToolButton*>(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
    ASSERT_NE(arrow, nullptr) << spin;
    for (int i = 0; i < times; ++i) arrow->click();
  }
  // Moves the brightness thumb and lets it go.
  static void Brightness(Dlg& dialog, int value) {
    auto* slider = dialog.Item<QSlider>(Dlg::kBrightness);
    ASSERT_NE(slider, nullptr);
    slider->setSliderDown(true);
    slider->setValue(value);
    slider->setSliderDown(false);
  }
  // "top left right bottom" of the margin fields.
  static std::string Margins(Dlg& dialog) {
    return std::to_string(dialog.GetDlgItemInt(Dlg::kTopField)) + " " +
           std::to_string(dialog.GetDlgItemInt(Dlg::kLeftField)) + " " +
           std::to_string(dialog.GetDlgItemInt(Dlg::kRightField)) + " " +
           std::to_string(dialog.GetDlgItemInt(Dlg::kBottomField));
  }
  // The decoder list's second column, row by row.
  static std::vector<std::string> Decoders(Dlg& dialog) {
    std::vector<std::string> rows;
    ui::ReportListView* list = dialog.DecoderList();
    for (int r = 0; list && r < list->GetItemCount(); ++r) rows.push_back(list->GetItemText(r, 1));
    return rows;
  }
  static bool Shown(Dlg& dialog, int id) {
    QWidget* control = dialog.GetDlgItem(id);
    return control && control->isVisibleTo(&dialog);
  }
  // Binds the current window to the display channel at the list's index.
  static void Bind(Dlg& dialog, int displayIndex) {
    Choose(dialog, Dlg::kDisplayChannel, displayIndex);
    if (dialog.IsDlgButtonChecked(Dlg::kAssociate) != 1) Click(dialog, Dlg::kAssociate);
    EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::kAssociate), 1);
  }
  static void SaveShot(Dlg& dialog, const std::string& name) {
    dialog.show();
    EXPECT_TRUE(SaveSkinArtefact(GrabShaped(dialog), name)) << name;
  }
};

// The dialog over the core double on the generated skin.
class DecodeCardDlgFixture : public ::testing::Test, public DlgHands {
 protected:
  DecodeCardDlgFixture() : folder_(MakeTempDir("deccard")), core(folder_) {
    CopyAreaModePictures(skin.Config().ProgramDir);
  }
  Dlg& MakeDialog() {
    dialog_ = std::make_unique<Dlg>(core, skin.Config());
    dialog_->FillWindowList();
    return *dialog_;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  const fs::path& Folder() const { return folder_; }

  GeneratedSkin skin;
  fs::path folder_;
  CardCoreDouble core;
  std::unique_ptr<Dlg> dialog_;
};

// The dialog over the program's core and the software board.
class DecodeCardBoardFixture : public LiveCoreFixture, public DlgHands {
 protected:
  static constexpr const char* kFourDsps = "[Board]\nBoards=1\nType=1\n";
  static constexpr const char* kNoBoard = "[Board]\nBoards=0\n";

  void SetUp() override {
    LiveCoreFixture::SetUp();
    board_ = MakeTempDir("deccard-board");
  }
  void TearDown() override {
    dialog_.reset();
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    LiveCoreFixture::TearDown();  // closes the windows' channels, then the core
    JQ_ReleaseDecDevice();
    QbxTest_Shutdown();
    TmSim_LoadBoardFile(WriteBoard("none.ini", kNoBoard).c_str());
    QbxTest_SetLogMask(previousMask_);
  }
  std::string WriteBoard(const std::string& name, const std::string& text) {
    const fs::path path = board_ / name;
    std::ofstream(path) << text;
    return path.string();
  }

  // The program's core with the decode-card switch on, the card started on the board of
  // the text, the stored outputs before it, then the dialog filled.
  Dlg& MakeDialog(const std::string& boardText, const std::vector<VdcOutputEntry>& stored = {},
                  const std::vector<std::array<std::string, 3>>& settings = {}) {
    QbxTest_Shutdown();  // the board layer forgets a processor count read before
    const uint32_t dsps = TmSim_LoadBoardFile(WriteBoard("trimedia.ini", boardText).c_str());
    EXPECT_EQ(dsps, boardText == kNoBoard ? 0u : 4u);
    program_ = MakeSkinProgram("deccard-core", settings).string() + "/";
    CopyAreaModePictures(program_);
    platform::WritePrivateProfileString("Login_Info", "Tavix_AutoInitVDC", "1", program_ + "UserLogin.ini");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    if (!stored.empty()) {
      CVdcOutputConfig file;
      for (const VdcOutputEntry& entry : stored) EXPECT_EQ(file.AddOutput(entry), 0);
      EXPECT_EQ(file.Save(config_->VdcConfigFile), 0);
    }
    CoreParts parts;
    parts.netSdk = &CountingLiveSdk();
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    config_->Tavix_AutoInitVDC = 1;
    EXPECT_EQ(core_->InitDecodeCardAndPublish(&NoProgress, 0), 0);
    // The board layer's log with its commands (its start set the default levels).
    previousMask_ = QbxTest_SetLogMask(0x180F | 0x200);
    logStart_ = BoardLogSize();
    dialog_ = std::make_unique<Dlg>(*core_, *config_);
    dialog_->FillWindowList();
    return *dialog_;
  }
  static int NoProgress(int, int, intptr_t) { return 0; }

  // The board layer's command lines of the given name in its log file, from `from` bytes on
  // (0: since the card started).
  std::vector<std::string> BoardCommands(const std::string& name, size_t from = 0) const {
    if (from == 0) from = logStart_;
    std::ifstream file(QbxTest_LogPath());
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    std::vector<std::string> lines;
    std::istringstream rest(from < all.size() ? all.substr(from) : std::string());
    for (std::string line; std::getline(rest, line);) {
      const size_t at = line.find("> " + name + ":");
      if (at != std::string::npos) lines.push_back(line.substr(at + 2));
    }
    return lines;
  }
  static size_t BoardLogSize() {
    std::error_code ec;
    const auto size = fs::file_size(QbxTest_LogPath(), ec);
    return ec ? 0 : static_cast<size_t>(size);
  }
  // Whether DSP `dsp` (0-based) was sent the video request since `from`; waits for one
  // sent without waiting for the DSP.
  static bool SentToDsp(uint64_t from, uint32_t dsp, const char (&op)[5]) {
    const uint32_t vidc = TM_FOURCC('V', 'I', 'D', 'C');
    const uint32_t code = TM_FOURCC(op[0], op[1], op[2], op[3]);
    return Await([&] {
      std::vector<TmSimMessage> log(4096);
      log.resize(TmSim_ReadLog(from, log.data(), static_cast<uint32_t>(log.size())));
      for (const TmSimMessage& m : log) {
        if (m.direction == TmLogToDsp && m.dspIndex == dsp && m.words[0] == vidc && m.words[1] == code) return true;
      }
      return false;
    }, 5000);
  }
  // The size of the next picture TV output `dsp` composes.
  static std::pair<uint32_t, uint32_t> NextOutputSize(uint32_t dsp) {
    TmSimOutputInfo info{};
    TmSim_OutputInfo(dsp, &info);
    EXPECT_EQ(TmSim_AwaitOutput(dsp, info.frames + 1, 5000), 0);
    TmSim_OutputInfo(dsp, &info);
    return {info.width, info.height};
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : script_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }

  fs::path board_;
  uint32_t previousMask_ = 0x180F;
  size_t logStart_ = 0;  // the board log's size when the card had started
  ui::ScriptedModalService script_;
  ui::ScopedModalService modal_{&script_};
  std::unique_ptr<Dlg> dialog_;
};

}  // namespace tavix::test
