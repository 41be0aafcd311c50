// The control's shell: registration, the dispatch members' answers, the 32 lent-window
// slots and the preview event.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "controls/paramdesk/CLoadConfigDlg.h"
#include "controls/paramdesk/ParamdeskIds.h"
#include "platform/Folders.h"
#include "platform/com/ComRegistry.h"
#include "tests/controls/paramdesk/ParamdeskFixture.h"
#include "tests/controls/paramdesk/model/FakeParamHost.h"
#include "ui/kit/ControlFactory.h"

namespace tavix::paramdesk::test {
namespace shell_test {
namespace {

namespace fs = std::filesystem;

// Reads to the end of the stream unchanged. A file that cannot be opened gives an empty string, so
// the searches on the result below fail instead of throwing.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a full cycle: load, register, look up, create, unregister, look up again. The library stays
// loaded throughout, because the two function pointers taken from it are called at both ends of
// the test.
TEST(ParamdeskLibrary, RegistersItsClassesAndIsMadeThroughTheRegistry) {
  const std::string file = platform::ModuleFolder() + "paramdesk.dsx";
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto reg = reinterpret_cast<int32_t (*)()>(::dlsym(library, "DllRegisterServer"));
  auto unreg = reinterpret_cast<int32_t (*)()>(::dlsym(library, "DllUnregisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);
  EXPECT_NE(::dlsym(library, "DllGetClassObject"), nullptr);
  EXPECT_NE(::dlsym(library, "DllCanUnloadNow"), nullptr);
  ASSERT_EQ(reg(), com::kS_OK);
  // The raw text of the registry file is searched first, so the section headings are checked
  // independently of the lookup functions used afterwards.
  const std::string registry = ReadBytes(com::RegistryFile());
  EXPECT_NE(registry.find(std::string("[CLSID\\") + kClassId + "]"), std::string::npos) << registry;
  EXPECT_NE(registry.find(std::string("[CLSID\\") + kPropPageClassId + "]"), std::string::npos);
  // The registered path is compared in canonical form, with links and dot segments resolved, since
  // the folder part of file may be spelled differently.
  EXPECT_EQ(com::LookupClass(kClassId).library, fs::canonical(file).string());
  EXPECT_EQ(com::LookupClassOfProgId(kProgId), kClassId);
  const com::ClassDetails details = com::LookupClass(kClassId);
  EXPECT_EQ(details.miscStatus, 0x20191u);
  EXPECT_EQ(details.typeName, "Paramdesk Control");
  EXPECT_NE(details.typeLib.find("451BC446"), std::string::npos);
  EXPECT_EQ(com::LookupProgId(kPropPageClassId), "PARAMDESK.ParamdeskPropPage.1");
  {
    // The block bounds the control's life. The handle is declared after its host and is therefore
    // destroyed first, and both are gone before the classes are unregistered.
    QWidget host;
    host.resize(900, 600);
    std::unique_ptr<ui::ControlHandle> handle = ui::CreateControlByClassId(kClassId, &host);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Widget()->objectName(), QStringLiteral("ParamdeskCtrl"));
    ui::ControlValue value;
    // 70000 is above 65535, so it fits no 16-bit parameter. The call must fail with an overflow
    // result rather than pass on a wrapped value such as 70000 - 65536 = 4464.
    EXPECT_FALSE(handle->Call(kSetProgressPos, {int64_t{70000}}, &value));
    EXPECT_EQ(handle->LastResult(), com::kDISP_E_OVERFLOW);
    // The callback members take a record, as built by ui::RecordOf. A bare integer is refused as a
    // type mismatch and is never taken for an address.
    EXPECT_FALSE(handle->Call(kRegisterGetParmBackcall, {int64_t{1}}, &value));
    EXPECT_EQ(handle->LastResult(), com::kDISP_E_TYPEMISMATCH);
  }
  // Lets events still queued after the control's destruction run while its classes are registered.
  QApplication::processEvents();
  ASSERT_EQ(unreg(), com::kS_OK);
  EXPECT_FALSE(com::LookupClass(kClassId).Found());
  EXPECT_FALSE(com::LookupClass(kPropPageClassId).Found());
  // A ProgID that is no longer registered answers with an empty string, not with an error.
  EXPECT_EQ(com::LookupClassOfProgId(kProgId), "");
}

// The host's callbacks as the contract's records: the user value and both extra values
// cross at full width.
struct CallTrace {
  // Each entry is {command, channel, size, extra1, extra2}, widened to 64 bits. The user value is
  // not stored, because it is the address of the trace itself.
  std::vector<std::vector<int64_t>> calls;
};
// The user value must be the address of a live CallTrace. The buffer is never touched, which is
// why the test can pass null together with a nonzero size. Only command 1 succeeds, so both
// answers can be seen coming back through the control.
int32_t TraceCall(int32_t command, int32_t channel, void*, int32_t size, intptr_t user, intptr_t extra1,
                  intptr_t extra2) {
  auto* trace = reinterpret_cast<CallTrace*>(user);
  trace->calls.push_back({command, channel, size, extra1, extra2});
  return command == 1 ? 1 : 0;
}
// Joins both names so that the test can see that section and key arrive in the right order. Text
// longer than the buffer is cut and still terminated; size must not be negative, since the cast
// would turn it into a huge length.
void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
  std::snprintf(buffer, static_cast<size_t>(size), "%s:%s", section, key);
}

// All the rows run on one control in the order given, and the checks after the loop read the state
// they leave behind, such as the user name and the absent progress window.
TEST_F(ParamdeskTest, DispatchMembersAnswerAsTheHostExpects) {
  struct Case {
    const char* what;
    int id;
    ui::ControlArgs args;
    int64_t result;  // -999: none
  };
  const std::vector<Case> cases = {
      {"SetFunctionEnable ignored", kSetFunctionEnable, {int64_t{3}, int64_t{1}}, -999},
      {"SetDeviceInfo ignored", kSetDeviceInfo, {int64_t{7}}, -999},
      {"SetDefaultShowPage ignored", kSetDefaultShowPage, {int64_t{10}}, -999},
      {"SetProgressPos before ShowProgress", kSetProgressPos, {int64_t{40}}, 1},
      {"SetConfigControlLimit", kSetConfigControlLimit, {std::string(300, 'u')}, 1},
      {"GetOtherCWnd of a free slot", kGetOtherCWnd, {int64_t{0}}, 0},
      {"UpdateTreeview", kUpdateTreeview, {int64_t{5}, int64_t{6}}, 0},
      {"DeleteDvrData", kDeleteDvrData, {}, -999},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.id, c.args), c.result) << c.what;
  // The name is cut to its first 255 characters: 300 were passed in.
  EXPECT_EQ(ctrl_->UserName(), std::string(255, 'u'));
  // Setting a position with no progress window answered 1, yet it must not have created a window.
  EXPECT_EQ(ctrl_->ProgressWindow(), nullptr);

  // No callbacks: reads fail, host values are empty.
  EXPECT_EQ(ctrl_->CallGetParm(1, -1, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(ctrl_->GetConfigValue("CfgFunction", "FUNC_Save_Notice"), "");
  // Two separate traces show that a read reaches only the get callback and a save only the save
  // callback; one shared trace could not tell them apart.
  CallTrace getTrace;
  CallTrace saveTrace;
  const ParmCallbackRecord get{&TraceCall, reinterpret_cast<intptr_t>(&getTrace)};
  const ParmCallbackRecord save{&TraceCall, reinterpret_cast<intptr_t>(&saveTrace)};
  const ConfigValueRecord value{&HostValue};
  Call(kRegisterGetParmBackcall, {ui::RecordOf(get)});
  Call(kRegisterSaveParmBackcall, {ui::RecordOf(save)});
  Call(kRegisterGetConfigValue, {ui::RecordOf(value)});
  // A value with no bits in its low 32: cut to 32 bits, both it and its negative would arrive as
  // 0, so a narrowing anywhere on the way shows in the trace.
  const intptr_t wide = intptr_t{1} << 40;
  EXPECT_EQ(ctrl_->CallGetParm(1, 3, nullptr, 212, wide, -wide), 1);
  EXPECT_EQ(ctrl_->CallSaveParm(8, -1, nullptr, 100, 0, 0), 0);
  ASSERT_EQ(getTrace.calls.size(), 1u);
  EXPECT_EQ(getTrace.calls[0], (std::vector<int64_t>{1, 3, 212, wide, -wide}));
  ASSERT_EQ(saveTrace.calls.size(), 1u);
  EXPECT_EQ(saveTrace.calls[0], (std::vector<int64_t>{8, -1, 100, 0, 0}));
  EXPECT_EQ(ctrl_->GetConfigValue("CfgInterface", "TreeCtrl"), "CfgInterface:TreeCtrl");
  // A null callback removes it.
  const ParmCallbackRecord cleared{};
  // The later call answers 0, as it did before registration, and the trace keeps its single entry,
  // so the old callback was really dropped.
  Call(kRegisterGetParmBackcall, {ui::RecordOf(cleared)});
  EXPECT_EQ(ctrl_->CallGetParm(1, -1, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(getTrace.calls.size(), 1u);
}

// A host answering from a fake host's records, as a registered callback does.
int32_t FakeHostGet(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                    intptr_t extra2) {
  // The user value carries the fake host's address and is not handed on. The host must outlive
  // every call made through the registration.
  return reinterpret_cast<FakeParamHost*>(user)->CallGetParm(command, channel, buffer, size, extra1, extra2);
}
int32_t FakeHostSave(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                     intptr_t extra2) {
  return reinterpret_cast<FakeParamHost*>(user)->CallSaveParm(command, channel, buffer, size, extra1, extra2);
}

TEST_F(ParamdeskTest, TheFirstPageRequestAsksTheHostForTheBaseRecordsFirst) {
  FakeParamHost host;
  PutBaseRecords(host, 5, 8);
  // Without a test source the control's reads go through the registered callbacks, so the fake
  // host's trace shows what a real host would be asked.
  ctrl_->SetSourceForTest(nullptr);
  const ParmCallbackRecord get{&FakeHostGet, reinterpret_cast<intptr_t>(&host)};
  const ParmCallbackRecord save{&FakeHostSave, reinterpret_cast<intptr_t>(&host)};
  Call(kRegisterGetParmBackcall, {ui::RecordOf(get)});
  Call(kRegisterSaveParmBackcall, {ui::RecordOf(save)});
  Call(kSetConfigControlLimit, {std::string("admin")});
  // Registering callbacks and setting the name ask the host nothing; the first reads come with the
  // build.
  EXPECT_TRUE(host.trace.empty());
  Build();
  const std::vector<int32_t> asked = host.GetCommands();
  // Guards the iterator range and the trace indexes below, which would run past the end if fewer
  // calls had been made.
  ASSERT_GE(asked.size(), 4u);
  // Only the first four reads have a fixed order; whatever the build asks after them is left open.
  EXPECT_EQ(std::vector<int32_t>(asked.begin(), asked.begin() + 4), (std::vector<int32_t>{1, 202, 200, 209}));
  EXPECT_EQ(host.trace[0].size, 212);
  EXPECT_EQ(host.trace[1].size, 280);
  // Served from the cache afterwards: a rebuild asks none of them again.
  host.trace.clear();
  Build();
  // The rebuild may still ask for other records, so the trace need not be empty; only the four
  // base commands must be missing from it.
  for (int32_t command : host.GetCommands()) {
    EXPECT_TRUE(command != 1 && command != 202 && command != 200 && command != 209) << command;
  }
}

TEST_F(ParamdeskTest, LentWindowSlotsStayPackedInOrder) {
  const int32_t a = Lend("a"), b = Lend("b"), c = Lend("c"), d = Lend("d");
  QWidget* dead = new QLabel("gone");
  // The handle is taken while the widget lives and the widget is then deleted, which gives a
  // nonzero number that no longer names a window. Inserting it must be refused with -1, just like
  // 0.
  const int32_t stale = platform::ObjectHandle(dead);
  delete dead;
  struct Step {
    const char* what;
    int id;
    ui::ControlArgs args;
    int64_t result;
    std::vector<int32_t> usedAfter;  // the used slots afterwards
  };
  // Each step starts from the slots the previous one left, so the order matters. With only a in
  // slot 0, asking for 31 lands in 1; with two used, asking for 5 lands in 2. Slot 1 is in use by
  // then, so d replaces b there and nothing moves. An index of -1 is refused by insert and get,
  // but means all slots for delete, which then answers how many it freed.
  const std::vector<Step> steps = {
      {"index -1", kInsertOtherCWnd, {int64_t{-1}, int64_t{a}, std::string("A")}, -1, {}},
      {"index 32", kInsertOtherCWnd, {int64_t{32}, int64_t{a}, std::string("A")}, -1, {}},
      {"no window", kInsertOtherCWnd, {int64_t{0}, int64_t{0}, std::string("A")}, -1, {}},
      {"a stale window", kInsertOtherCWnd, {int64_t{0}, int64_t{stale}, std::string("A")}, -1, {}},
      {"slot 0", kInsertOtherCWnd, {int64_t{0}, int64_t{a}, std::string("A")}, 0, {a}},
      {"slot 31 packs to 1", kInsertOtherCWnd, {int64_t{31}, int64_t{b}, std::string("B")}, 1, {a, b}},
      {"slot 5 packs to 2", kInsertOtherCWnd, {int64_t{5}, int64_t{c}, std::string("C")}, 2, {a, b, c}},
      {"a used slot is replaced", kInsertOtherCWnd, {int64_t{1}, int64_t{d}, std::string("D")}, 1, {a, d, c}},
      {"get -1", kGetOtherCWnd, {int64_t{-1}}, 0, {a, d, c}},
      {"get 32", kGetOtherCWnd, {int64_t{32}}, 0, {a, d, c}},
      {"get 2", kGetOtherCWnd, {int64_t{2}}, c, {a, d, c}},
      {"delete -2", kDeleteOtherCWnd, {int64_t{-2}}, -1, {a, d, c}},
      {"delete 32", kDeleteOtherCWnd, {int64_t{32}}, -1, {a, d, c}},
      {"delete a free slot", kDeleteOtherCWnd, {int64_t{3}}, 3, {a, d, c}},
      {"delete 0 moves the rest up", kDeleteOtherCWnd, {int64_t{0}}, 0, {d, c}},
      {"delete all", kDeleteOtherCWnd, {int64_t{-1}}, 2, {}},
      {"delete all of none", kDeleteOtherCWnd, {int64_t{-1}}, 0, {}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Call(step.id, step.args), step.result) << step.what;
    std::vector<int32_t> used;
    for (int i = 0; i < COtherWndSlots::kSlots; ++i) {
      // Free slots hold 0 and are left out, so the list shows the order of the windows; their
      // exact positions are shown by the results of the insert and get steps.
      if (const int32_t window = ctrl_->Slots().Slot(i).window) used.push_back(window);
    }
    EXPECT_EQ(used, step.usedAfter) << step.what;
  }
  // Every window went back to the host, hidden; the replaced one went back at once.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Lent(i)->parentWidget(), host_.get()) << i;
    EXPECT_FALSE(Lent(i)->isVisible()) << i;
  }
}

TEST_F(ParamdeskTest, AFullSlotTableReplacesItsLastWindowAndCutsNames) {
  std::vector<int32_t> windows;
  // One window more than there are slots: 32 fill the table and the last one meets it full.
  for (int i = 0; i < 33; ++i) windows.push_back(Lend("w" + std::to_string(i)));
  for (int i = 0; i < 32; ++i) {
    // Slot 31 is requested each time, yet each window goes to the first free slot, so the result
    // counts up from 0 to 31. The last round is the first to get the slot it asked for.
    EXPECT_EQ(ctrl_->InsertOtherCWnd(31, windows[i], i == 0 ? std::string(300, 'n') : "w"), i);
    EXPECT_EQ(Lent(static_cast<size_t>(i))->parentWidget(), ctrl_);
  }
  EXPECT_EQ(ctrl_->Slots().UsedCount(), 32);
  EXPECT_EQ(ctrl_->Slots().Slot(0).name, std::string(255, 'n'));
  // Slot 31 is now in use, so this insert replaces its window: the count stays at 32 and the
  // window that was there returns to the host.
  EXPECT_EQ(ctrl_->InsertOtherCWnd(31, windows[32], "last"), 31);
  EXPECT_EQ(ctrl_->Slots().UsedCount(), 32);
  EXPECT_EQ(ctrl_->GetOtherCWnd(31), windows[32]);
  EXPECT_EQ(Lent(31)->parentWidget(), host_.get());
  // Slots 6 to 31 each move down by one. Slot 5 then holds window 6, slot 30 holds window 32,
  // which had taken slot 31, and slot 31 is free and answers 0.
  EXPECT_EQ(ctrl_->DeleteOtherCWnd(5), 5);
  EXPECT_EQ(ctrl_->GetOtherCWnd(5), windows[6]);
  EXPECT_EQ(ctrl_->GetOtherCWnd(30), windows[32]);
  EXPECT_EQ(ctrl_->GetOtherCWnd(31), 0);
}

TEST_F(ParamdeskTest, PreviewVideoReachesTheHostOnItsThreadWithDeviceInfoZero) {
  // Changed only inside the sink, which is checked to run on the UI thread, so it needs no lock
  // although one event is fired from a worker.
  std::vector<std::vector<int64_t>> fired;
  handle_->SetEventSink([&](int id, const ui::ControlArgs& args) {
    EXPECT_EQ(id, kPreviewVideo);
    EXPECT_TRUE(ui::OnUiThread());
    std::vector<int64_t> values;
    for (const ui::ControlValue& v : args) values.push_back(ui::ControlInt(v));
    fired.push_back(values);
  });
  // The value 99 must not show up in the events: their second argument stays 0.
  Call(kSetDeviceInfo, {int64_t{99}});
  const int32_t surface = Lend("surface");
  ctrl_->FirePreviewVideo(surface, 3, true);
  std::thread worker([&] { ctrl_->FirePreviewVideo(surface, 3, false); });
  // The UI thread is blocked here, so firing from the worker must hand the event over without
  // waiting for it to be delivered; otherwise both threads would wait for each other.
  worker.join();
  ASSERT_TRUE(tavix::test::Await([&] { return fired.size() == 2; }));
  // The arguments are the surface, the device info, the channel value 3 and the flag as 1 or 0.
  EXPECT_EQ(fired[0], (std::vector<int64_t>{surface, 0, 3, 1}));
  EXPECT_EQ(fired[1], (std::vector<int64_t>{surface, 0, 3, 0}));
}

TEST_F(ParamdeskTest, LoadProgressFollowsTheHostAndEndsWithTheTreeBuild) {
  EightChannelDevice(source_);
  EXPECT_EQ(Call(kShowProgress, {}), 1);
  // The pointer is used only up to the build, after which the control no longer has a progress
  // window.
  CLoadConfigDlg* window = ctrl_->ProgressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Load Config..."));
  EXPECT_EQ(Call(kSetProgressPos, {int64_t{80}}), 1);
  EXPECT_EQ(window->Pos(), 80);
  EXPECT_EQ(window->GetItemText(CLoadConfigDlg::kPercentId), "80%");
  Save(window, "load-config-80");
  Build();
  EXPECT_EQ(ctrl_->ProgressWindow(), nullptr);
  // A late position from the host is still answered with 1 when the window is gone.
  EXPECT_EQ(Call(kSetProgressPos, {int64_t{90}}), 1);
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
 public:
  // The filter sees events before the widget does. Qt drops it when the counter is destroyed, so
  // the counter may go before the widget.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on; true would swallow the paint that is being counted.
    return false;
  }
};

TEST_F(ParamdeskTest, TheTreeAndThePageRepaintAfterTheControlAndOnlyThen) {
  EightChannelDevice(source_);
  Build();
  QWidget* page = ctrl_->GetPageWnd(ctrl_->CurrentType());
  ASSERT_NE(page, nullptr);
  // A hidden page receives no paints, and showing it can start a round of its own. Both waits let
  // that settle, so the counters see only the round started below.
  ASSERT_TRUE(tavix::test::Await([&] { return page->isVisible(); }));
  ASSERT_TRUE(tavix::test::Await([&] { return !ctrl_->RepaintPending(); }));
  PaintCounter tree(ctrl_->Tree());
  PaintCounter shown(page);

  // Unlike update(), repaint() paints at once, so the follow-up round is already pending when it
  // returns.
  ctrl_->repaint();
  EXPECT_TRUE(ctrl_->RepaintPending());
  // Taken after the control's own repaint but before the event loop runs again, so only paints
  // from the follow-up round can raise the counts.
  const int treeBefore = tree.paints, pageBefore = shown.paints, rounds = ctrl_->RepaintRounds();
  ASSERT_TRUE(tavix::test::Await([&] { return tree.paints > treeBefore && shown.paints > pageBefore; }));
  EXPECT_EQ(ctrl_->RepaintRounds(), rounds + 1);
  // The children's repaint does not start another round.
  QApplication::processEvents();
  // If a child's paint started a new round, the control would be pending again here and would go
  // on repainting without end.
  EXPECT_FALSE(ctrl_->RepaintPending());
}

}  // namespace
}  // namespace shell_test
}  // namespace tavix::paramdesk::test
