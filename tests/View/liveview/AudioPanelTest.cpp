// The audio panel over the toolkit's fake mixer (the host's volumes are never touched) and
// a core whose sound player is a fake.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "View/liveview/CAudioControlDlg.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "tests/support/FakeMixerBackend.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "tests/sdk/vistagrid/GridTestSupport.h"
#include "tests/support/Artefacts.h"
#include "tests/support/SkinProgram.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ControlIds.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;
using namespace platform;

// build/tests/artefacts/liveview/, or $TAVIX_LIVEVIEW_ARTEFACTS when set (runs under xvfb).
fs::path AudioArtefactDir() { return ArtefactFolder("liveview", "TAVIX_LIVEVIEW_ARTEFACTS"); }

// Builds the configuration, the core with its fake player and the fake mixer for each test, but
// leaves the panel to MakePanel, so that a test can first change the mixer that the panel will
// read on opening.
class AudioPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path program = test::MakeSkinProgram("audio-program");
    config_ = std::make_unique<CClientConfig>(program.string() + "/");
    config_->SetSaveOnDestroy(false);
    // The slot holds a plain pointer, so TearDown has to clear it before config_ is destroyed.
    SetProcessSlot(ProcessSlot::ClientConfig, config_.get());
    CoreParts parts;
    auto player = std::make_unique<FakeSoundPlayer>();
    // Taken before ownership moves into the core's parts; the pointer is good only while core_
    // lives.
    player_ = player.get();
    parts.soundPlayer = std::move(player);
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));

    // Every line the panel knows, each with its own range; the microphone is a source of
    // the recording destination.
    for (uint32_t type : {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_DST_HEADPHONES,
                          MIXERLINE_COMPONENTTYPE_DST_LINE, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                          MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC}) {
      // The second argument is the line's maximum. The speakers' type is 4, giving 1000 + 4 * 100
      // = 1400; the line output's is 2, giving 1200. Percentages below are worked out from these
      // maxima.
      line_[type] = mixer_.AddLine(type, 1000 + type % 7 * 100);
    }
    line_[MIXERLINE_COMPONENTTYPE_DST_WAVEIN] = mixer_.AddLine(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, 200);
    line_[MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE] =
        mixer_.AddSource(line_[MIXERLINE_COMPONENTTYPE_DST_WAVEIN], MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 400);
    mixer_.SetValue(line_[MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE], 120);  // 30 %
    // 1400 - 420 = 980, which is 70 % of 1400.
    mixer_.SetValue(line_[MIXERLINE_COMPONENTTYPE_DST_SPEAKERS], 1000 + 4 * 100 - 420);  // 70 % of 1400
  }
  // Users go before what they use: the panel was built on the core and the configuration, and the
  // core on the configuration.
  void TearDown() override {
    panel_.reset();
    core_.reset();
    SetProcessSlot(ProcessSlot::ClientConfig, nullptr);
    config_.reset();
  }

  void MakePanel() {
    panel_ = std::make_unique<CAudioControlDlg>(*core_, *config_, &mixer_);
    panel_->show();
  }
  // The slider at the position, reported to the panel as the slider reports a release.
  void MoveSlider(CSkinSlider& slider, int position) {
    // SetPos moves the thumb; the panel hears of it through the message posted next, which carries
    // the slider's control id so that it can tell its sliders apart.
    slider.SetPos(position);
    PostAppMessage(panel_.get(), WM_SLIDER_POSITION, ui::CDialogControls::ControlId(&slider), position);
    // Delivers the posted message before returning, so a test can check the mixer at once. The
    // event type keeps other posted events in the queue.
    QCoreApplication::sendPostedEvents(nullptr, AppMessageEvent::EventType());
  }

  ui::ScriptedModalService script_;
  // Has to follow script_: members are built in declaration order and destroyed in reverse, so the
  // scope ends while the script it points to still exists.
  ui::ScopedModalService scope_{&script_};
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  FakeSoundPlayer* player_ = nullptr;
  FakeMixerBackend mixer_;
  std::map<uint32_t, uint32_t> line_;  // component type -> fake line id
  std::unique_ptr<CAudioControlDlg> panel_;
};

TEST_F(AudioPanelTest, StartsAtTheMicrophoneAndSpeakersVolumes) {
  MakePanel();
  // The fake microphone line holds 120 of 400, so the slider shows 30; the speakers hold 980 of
  // 1400, so the other shows 70.
  EXPECT_EQ(panel_->SkinSet().mic.GetPos(), 30);
  EXPECT_EQ(panel_->SkinSet().sound.GetPos(), 70);
  EXPECT_TRUE(mixer_.Writes().empty()) << "opening writes nothing";
  panel_->grab().save(QString::fromStdString((AudioArtefactDir() / "audio-panel.png").string()));
}

TEST_F(AudioPanelTest, PlaybackAtFiftySetsTheFivePlaybackLinesToHalf) {
  MakePanel();
  MoveSlider(panel_->SkinSet().sound, 50);
  for (uint32_t type : {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                        MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC,
                        MIXERLINE_COMPONENTTYPE_DST_HEADPHONES}) {
    // Half of each line's own maximum, not one common value: 700 for the speakers with 1400, 750
    // for the headphones with 1500.
    EXPECT_EQ(mixer_.Value(line_[type]), (1000 + type % 7 * 100) / 2) << "component type " << type;
  }
  // The microphone slider (30 %) goes to its three lines.
  EXPECT_EQ(mixer_.Value(line_[MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE]), 120u);
  // The playback slider was the one moved, yet this line follows the microphone slider: 1200 * 30
  // / 100 = 360.
  EXPECT_EQ(mixer_.Value(line_[MIXERLINE_COMPONENTTYPE_DST_LINE]), (1000 + MIXERLINE_COMPONENTTYPE_DST_LINE % 7 * 100) * 30 / 100);
  // 30 % of this line's maximum of 200.
  EXPECT_EQ(mixer_.Value(line_[MIXERLINE_COMPONENTTYPE_DST_WAVEIN]), 60u);

  // Leaving a slider after hovering writes nothing.
  const size_t writes = mixer_.Writes().size();
  // The leave bit is combined with the unchanged position 50. The number of writes is compared
  // because writing the same volumes again would not show in the values.
  PostAppMessage(panel_.get(), WM_SLIDER_POSITION, ids::audio::kSound, 50 | CSkinSlider::kLeaveBit);
  QCoreApplication::sendPostedEvents(nullptr, AppMessageEvent::EventType());
  EXPECT_EQ(mixer_.Writes().size(), writes);
}

// A drag on a slider moves its thumb, not the panel (which moves when dragged by its ground).
TEST_F(AudioPanelTest, DraggingASliderMovesTheSliderOnly) {
  MakePanel();
  CSkinSlider& slider = panel_->SkinSet().sound;
  const QPoint panelAt = panel_->pos();
  const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    // The global position is computed from the slider's place on screen, as a panel that moves by
    // dragging would work from global coordinates.
    QMouseEvent event(type, QPointF(at), QPointF(slider.mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&slider, &event);
  };
  const int y = slider.height() / 2;
  // From the thumb (at 70) to the left end.
  const int from = slider.width() * 7 / 10;
  mouse(QEvent::MouseButtonPress, QPoint(from, y), Qt::LeftButton);
  // Steps of 4 pixels may end up to 3 pixels short of the left edge; the release at 0 completes
  // the drag. The final check therefore allows any position below 15.
  for (int x = from; x >= 0; x -= 4) mouse(QEvent::MouseMove, QPoint(x, y), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, QPoint(0, y), Qt::NoButton);
  EXPECT_EQ(panel_->pos(), panelAt);
  EXPECT_LT(slider.GetPos(), 15);
}

TEST_F(AudioPanelTest, WithoutAMixerTheSlidersStayWhereTheyAre) {
  // Has to come before MakePanel, so that the panel already meets the failing mixer when it opens.
  mixer_.SetOpenFails(true);
  MakePanel();
  EXPECT_EQ(panel_->SkinSet().sound.GetPos(), 0);
  MoveSlider(panel_->SkinSet().sound, 80);
  EXPECT_EQ(panel_->SkinSet().sound.GetPos(), 80);
  EXPECT_TRUE(mixer_.Writes().empty());
}

TEST_F(AudioPanelTest, CloseAlarmSoundStopsThePlayerAndCloseHides) {
  MakePanel();
  QWidget* off = panel_->GetDlgItem(ids::audio::kAudioOff);
  ASSERT_NE(off, nullptr);
  // Drops whatever was logged while the core and panel were set up, so the exact comparison below
  // covers the click alone.
  player_->calls.clear();
  vistagrid::test::ClickAt(*off, QPoint(4, 4));
  EXPECT_EQ(player_->calls, (std::vector<std::string>{"stop"}));
  EXPECT_EQ(core_->LastAlarmSound(), "");

  QWidget* close = panel_->GetDlgItem(ids::audio::kClose);
  ASSERT_NE(close, nullptr);
  vistagrid::test::ClickAt(*close, QPoint(4, 4));
  EXPECT_FALSE(panel_->isVisible());
  EXPECT_NE(panel_->GetDlgItem(ids::audio::kSound), nullptr) << "hidden, not destroyed";
}

}  // namespace
}  // namespace tavix::test
