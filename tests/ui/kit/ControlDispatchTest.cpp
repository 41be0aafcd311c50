// Controls made by class id from registered libraries, through the fixture control's
// dispatch table: conversions and refusals with COM's numbers, names and aliases, records
// and buffers, events in order into the host's sink, threads, and handles that come and go.
#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/com/AtlasEditorContract.h"
#include "platform/com/AtlasViewerContract.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "tests/BuildPaths.h"
#include "tests/fixtures/FixtureControlIds.h"
#include "tests/support/Artefacts.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/ControlFactory.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::ui {
namespace {

namespace fs = std::filesystem;
using namespace atlasviewer;
using test::kFixtureWidgetClassId;

// Set during static initialisation, so ModuleFolder has to work before main runs.
const std::string kWidgetLibrary = platform::ModuleFolder() + "libfixture_control_widget.so";

// Asks the fixture library itself how many of its controls are alive. Gives -1 if the library is
// not loaded or lacks the function, so a count of 0 really means that none are left.
int FixtureLiveControls() {
  // RTLD_NOLOAD keeps the query from loading the library itself. The reference it adds is returned
  // by dlclose below.
  void* library = ::dlopen(kWidgetLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return -1;
  auto live = reinterpret_cast<int32_t (*)()>(::dlsym(library, "FixtureLiveControls"));
  const int n = live ? live() : -1;
  ::dlclose(library);
  return n;
}

// Gives each test its own home folder, a captured log and a parent window, with the fixture
// library registered. Tests keep their control handles as locals, so these are gone before the
// parent and the log lines they may still use.
class ControlDispatchTest : public ::testing::Test {
 protected:
  ControlDispatchTest() {
    // Installed before the registration, so its log lines are captured as well. The sink writes
    // into this fixture and must be taken out again in the destructor.
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(com::RegisterControlFile(kWidgetLibrary).Ok());
  }
  ~ControlDispatchTest() override { platform::SetLogSink(std::move(previous_)); }

  // Reports a failure but still returns the null handle, so callers assert on it before use.
  std::unique_ptr<ControlHandle> Make() {
    std::unique_ptr<ControlHandle> control = CreateControlByClassId(kFixtureWidgetClassId, &parent);
    EXPECT_NE(control, nullptr);
    return control;
  }
  size_t Mentions(const std::string& text) const {
    size_t n = 0;
    // Counts lines that contain the text, not occurrences: a line naming it twice counts once.
    for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // The fixture control keeps its own record of the calls it received. Reading it shows what
  // passed the argument checks, independently of the return values.
  static std::string CallLog(ControlHandle& control) {
    ControlValue log;
    EXPECT_TRUE(control.GetProperty(test::kFixtureCallLog, &log));
    return ControlText(log);
  }

  fs::path home_ = test::MakeTempDir("comdispatch");
  // Declared after home_, whose path it needs, and set before the constructor body registers the
  // library.
  test::ScopedEnv env_{"TAVIX_HOME", home_.string()};
  std::vector<std::string> lines;
  QWidget parent;

 private:
  platform::LogSink previous_;
};

TEST_F(ControlDispatchTest, ARegisteredLibraryMakesTheControlAsAChildOfTheHost) {
  std::unique_ptr<ControlHandle> control = Make();
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->Widget(), nullptr);
  EXPECT_EQ(control->Widget()->parentWidget(), &parent);
  EXPECT_EQ(control->Widget()->objectName().toStdString(), "FixtureControl");
  // Made once more: the same library, not loaded again.
  const int loaded = com::LoadedControlCount();
  std::unique_ptr<ControlHandle> second = Make();
  EXPECT_EQ(com::LoadedControlCount(), loaded);
  EXPECT_EQ(FixtureLiveControls(), 2);
  second.reset();
  // The control object ends together with its handle, without waiting for the event loop. Its
  // window may live longer, as the test on deletion order shows.
  EXPECT_EQ(FixtureLiveControls(), 1);

  ControlValue ignored;
  ASSERT_TRUE(control->Call(kLoadXMLFile, {std::string("/maps/EMap.XML")}, &ignored));
  ASSERT_TRUE(control->SetProperty(kImgPath, std::string("/maps/EMapImages")));
  parent.resize(420, 220);
  control->Widget()->setGeometry(10, 10, 400, 200);
  parent.show();
  // The picture is saved for viewing and not compared with a reference. Only a failure to write it
  // fails the test.
  EXPECT_TRUE(parent.grab().save(QString::fromStdString(
      (test::ArtefactFolder("ui-kit", "TAVIX_UI_KIT_ARTEFACTS") / "fixture-control.png").string())));
}

// One control serves the whole table, because the final comparison expects the accepted calls in
// table order. The fixture's echo member is accepted as well but does not appear in that log.
TEST_F(ControlDispatchTest, ArgumentsAreConvertedOrRefusedWithComsNumbers) {
  std::unique_ptr<ControlHandle> control = Make();
  ASSERT_NE(control, nullptr);
  EmapNodeInfo info{"cam 1", -1, 1, ""};
  CLICKINFO click{};
  ControlRecord shortRecord = RecordOf(info);
  shortRecord.size -= 1;
  ControlRecord noAddress = RecordOf(info);
  noAddress.address = nullptr;
  ControlRecord noRecords = RecordOf(info);
  noRecords.count = 0;
  // Given the size of the node record, so a check of the size alone would let it through. It must
  // be refused for its kind.
  ControlRecord clickAsNode = RecordOf(click);
  clickAsNode.size = sizeof(EmapNodeInfo);
  char bytes[8] = {};
  const std::string id = "1001";
  // Marks a result that was not written. No accepted case expects this value.
  constexpr int64_t kNone = -12345;
  struct Case {
    const char* title;
    int dispatchId;
    ControlArgs args;
    int32_t verdict;     // S_OK or the refusal
    int64_t result;      // the integer result when accepted (kNone: no result)
  } cases[] = {
      {"text", kLoadXMLFile, {std::string("/maps/EMap.XML")}, com::kS_OK, 0},
      {"empty text", kLoadXMLFile, {std::string()}, com::kS_OK, -101},
      {"no argument", kLoadXMLFile, {}, com::kDISP_E_BADPARAMCOUNT, kNone},
      {"one too many", kLoadXMLFile, {std::string("a"), std::string("b")}, com::kDISP_E_BADPARAMCOUNT, kNone},
      {"number for text", kLoadXMLFile, {int64_t{5}}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"nothing for text", kLoadXMLFile, {ControlValue{}}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"short at its top", kEnableCameraNode, {id, int64_t{32767}, int64_t{0}}, com::kS_OK, 0},
      {"short at its bottom", kEnableCameraNode, {id, int64_t{-32768}, int64_t{0}}, com::kS_OK, 0},
      {"long for short", kEnableCameraNode, {id, int64_t{32768}, int64_t{0}}, com::kDISP_E_OVERFLOW, kNone},
      {"long for short, below", kEnableCameraNode, {id, int64_t{0}, int64_t{-32769}}, com::kDISP_E_OVERFLOW, kNone},
      {"text for short", kEnableCameraNode, {id, std::string("1"), int64_t{0}}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"long at its top", kEnableIconZoom, {int64_t{2147483647}}, com::kS_OK, 0},
      {"long at its bottom", kEnableIconZoom, {int64_t{-2147483647 - 1}}, com::kS_OK, 0},
      {"beyond long", kEnableIconZoom, {int64_t{2147483648}}, com::kDISP_E_OVERFLOW, kNone},
      {"below long", kEnableIconZoom, {int64_t{-2147483649}}, com::kDISP_E_OVERFLOW, kNone},
      {"BOOL true", test::kFixtureEcho, {int64_t{5}}, com::kS_OK, 1},
      {"BOOL false", test::kFixtureEcho, {int64_t{0}}, com::kS_OK, 0},
      {"record", kSetNodeInfo, {id, RecordOf(info)}, com::kS_OK, 0},
      {"record of another kind", kSetNodeInfo, {id, RecordOf(click)}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"another kind of the same size", kSetNodeInfo, {id, clickAsNode}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"record one byte short", kSetNodeInfo, {id, shortRecord}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"record without address", kSetNodeInfo, {id, noAddress}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"no records", kSetNodeInfo, {id, noRecords}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"number for record", kSetNodeInfo, {id, int64_t{0}}, com::kDISP_E_TYPEMISMATCH, kNone},
      {"buffer", kGetCameraListInEmap, {int64_t{0}, ControlBuffer{bytes, sizeof bytes}, int64_t{0}}, com::kS_OK, 2},
      {"buffer without address", kGetCameraListInEmap, {int64_t{0}, ControlBuffer{nullptr, 8}, int64_t{0}},
       com::kDISP_E_TYPEMISMATCH, kNone},
      {"record for buffer", kGetCameraListInEmap, {int64_t{0}, RecordOf(info), int64_t{0}},
       com::kDISP_E_TYPEMISMATCH, kNone},
      {"unknown id", 77, {}, com::kDISP_E_MEMBERNOTFOUND, kNone},
      {"a property called", kImgPath, {std::string("x")}, com::kDISP_E_MEMBERNOTFOUND, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Filled in advance, so that a refused call which still touched the result would be noticed.
    ControlValue result = int64_t{kNone};
    // Remembers where the log stood before the call, because several cases share the same refusal
    // code.
    const size_t logged = lines.size();
    EXPECT_EQ(control->Call(c.dispatchId, c.args, &result), c.verdict == com::kS_OK);
    EXPECT_EQ(control->LastResult(), c.verdict);
    if (c.verdict == com::kS_OK) {
      EXPECT_EQ(ControlInt(result, kNone), c.result);
    } else {
      EXPECT_EQ(ControlInt(result), kNone);  // left as it was
      // The total must be one more than the mentions before this call, so a refusal is logged
      // exactly once.
      EXPECT_EQ(Mentions(com::HexResult(c.verdict)), 1u + [&] {
        size_t before = 0;
        for (size_t i = 0; i < logged; ++i) before += lines[i].find(com::HexResult(c.verdict)) != std::string::npos;
        return before;
      }());
    }
  }
  // Only the accepted calls reached the control.
  EXPECT_EQ(CallLog(*control),
            "LoadXMLFile(/maps/EMap.XML)\nLoadXMLFile()\nEnableCameraNode(1001,32767,0)\n"
            "EnableCameraNode(1001,-32768,0)\nEnableIconZoom(2147483647)\nEnableIconZoom(-2147483648)\n"
            "SetNodeInfo(1001,{cam 1,-1,1,})\nGetCameraListInEmap(0)\n");
}

TEST_F(ControlDispatchTest, MembersAreFoundByNameOrAliasAndPropertiesByKind) {
  std::unique_ptr<ControlHandle> control = Make();
  ASSERT_NE(control, nullptr);
  // Names are matched without regard to case, and an alias leads to the same id as the real name:
  // "EnableCamera" gives the id of EnableCameraNode. -552 is COM's standard id for AboutBox.
  struct Name {
    const char* name;
    int id;
  } names[] = {{"LoadXMLFile", kLoadXMLFile}, {"loadxmlfile", kLoadXMLFile}, {"EnableCamera", kEnableCameraNode},
               {"MIRROR", test::kFixtureEcho},  {"AboutBox", -552},           {"ImgPath", kImgPath},
               {"Nope", com::kDISPID_UNKNOWN},   {"", com::kDISPID_UNKNOWN}};
  for (const Name& n : names) EXPECT_EQ(control->DispatchIdOf(n.name), n.id) << n.name;
  ControlValue result;
  EXPECT_TRUE(control->CallByName("enablecamera", {std::string("7"), int64_t{1}, int64_t{0}}, &result));
  EXPECT_FALSE(control->CallByName("Nope", {}, &result));
  EXPECT_EQ(control->LastResult(), com::kDISP_E_MEMBERNOTFOUND);

  // The control adds a backslash where none ends the path, so the text read back can differ from
  // the text set. Even the empty text becomes a single backslash.
  struct Set {
    const char* text;
    const char* got;
  } sets[] = {{"C:\\maps", "C:\\maps\\"}, {"C:\\maps\\", "C:\\maps\\"}, {"", "\\"}};
  for (const Set& s : sets) {
    ASSERT_TRUE(control->SetProperty(kImgPath, std::string(s.text)));
    ControlValue got;
    ASSERT_TRUE(control->GetProperty(kImgPath, &got));
    EXPECT_EQ(ControlText(got), s.got);
  }
  EXPECT_FALSE(control->SetProperty(kImgPath, int64_t{1}));
  EXPECT_EQ(control->LastResult(), com::kDISP_E_TYPEMISMATCH);
  // Writing a read-only property, like reading a method as a property, is reported as an unknown
  // member and not as a wrong type.
  EXPECT_FALSE(control->SetProperty(test::kFixtureCallLog, std::string("x")));  // read-only
  EXPECT_EQ(control->LastResult(), com::kDISP_E_MEMBERNOTFOUND);
  ControlValue none;
  EXPECT_FALSE(control->GetProperty(kLoadXMLFile, &none));  // a method
  EXPECT_EQ(control->LastResult(), com::kDISP_E_MEMBERNOTFOUND);
}

TEST_F(ControlDispatchTest, TheControlWritesWithinTheCallersBuffer) {
  std::unique_ptr<ControlHandle> control = Make();
  ASSERT_NE(control, nullptr);
  ControlValue result;
  for (const char* code : {"1001", "1002"}) {
    ASSERT_TRUE(control->Call(kEnableCameraNode, {std::string(code), int64_t{1}, int64_t{0}}, &result));
  }
  // "1001;1002" has nine characters and needs ten bytes with its terminator. A capacity of 9
  // leaves room for eight, "1001;100", and a capacity of 1 holds just the terminator.
  struct Case {
    size_t capacity;
    const char* text;
  } cases[] = {{100, "1001;1002"}, {10, "1001;1002"}, {9, "1001;100"}, {6, "1001;"}, {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    char bytes[128];
    // The fill makes a write past the end visible. The largest capacity, 100, stays below the
    // array's 128 bytes, so the byte after it can be read.
    std::memset(bytes, '#', sizeof bytes);
    ASSERT_TRUE(control->Call(kGetCameraListInEmap, {int64_t{0}, ControlBuffer{bytes, c.capacity}, int64_t{0}},
                              &result));
    // The count stays 2 however little text fits, so a caller cannot recognise a cut list by it.
    EXPECT_EQ(ControlInt(result), 2);
    EXPECT_STREQ(bytes, c.text);
    EXPECT_EQ(bytes[c.capacity], '#');  // nothing past the capacity
  }
  char untouched = '#';
  // A capacity of zero with a real address is accepted, but there is no room even for a
  // terminator, so nothing may be written.
  ASSERT_TRUE(control->Call(kGetCameraListInEmap, {int64_t{0}, ControlBuffer{&untouched, 0}, int64_t{0}}, &result));
  EXPECT_EQ(untouched, '#');
}

TEST_F(ControlDispatchTest, EventsReachTheSinkInOrderAndHandlersMayCallBack) {
  std::unique_ptr<ControlHandle> control = Make();
  ASSERT_NE(control, nullptr);
  ControlValue result;
  // Events fired without a sink are lost, not queued: the list below starts with those of the
  // second call.
  ASSERT_TRUE(control->Call(test::kFixtureFire, {int64_t{2}}, &result));  // no sink yet: dropped

  std::vector<std::string> events;
  // The sink runs inside the Call that fired the event, so this handler re-enters the same
  // control. It refers to locals by reference, which is valid because the events arrive before
  // that Call returns.
  control->SetEventSink([&](int id, const ControlArgs& args) {
    events.push_back(std::to_string(id) + ":" + std::to_string(ControlInt(args.at(0))) + ":" +
                     ControlText(args.at(1)));
    ControlValue ignored;
    // Back into the control while its event runs.
    EXPECT_TRUE(control->Call(kFlashInMap, {ControlInt(args.at(0)), ControlText(args.at(1))}, &ignored));
  });
  ASSERT_TRUE(control->Call(test::kFixtureFire, {int64_t{3}}, &result));
  EXPECT_EQ(events, (std::vector<std::string>{"1:0:cam0", "1:1:cam1", "1:2:cam2"}));
  // All three nested calls reached the control, in the order of their events.
  EXPECT_EQ(CallLog(*control), "FlashInMap(0,cam0)\nFlashInMap(1,cam1)\nFlashInMap(2,cam2)\n");

  // A handler that clears the sink gets no further event.
  events.clear();
  // The handler records its event before it clears the sink and uses none of its captures
  // afterwards. The two events still due from the same call must then be dropped.
  control->SetEventSink([&](int id, const ControlArgs&) {
    events.push_back(std::to_string(id));
    control->ClearEventSink();
  });
  ASSERT_TRUE(control->Call(test::kFixtureFire, {int64_t{3}}, &result));
  EXPECT_EQ(events, (std::vector<std::string>{"1"}));
  // The sink stays cleared for later calls too, so the count does not grow.
  ASSERT_TRUE(control->Call(test::kFixtureFire, {int64_t{3}}, &result));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(ControlDispatchTest, CallsFromAnotherThreadAreRefused) {
  std::unique_ptr<ControlHandle> control = Make();
  ASSERT_NE(control, nullptr);
  // Start as true, so that a false afterwards must have come from the calls on the other thread.
  bool called = true, set = true, got = true;
  int events = 0;
  control->SetEventSink([&](int, const ControlArgs&) { ++events; });
  std::unique_ptr<ControlHandle> madeOffThread;
  std::thread other([&] {
    ControlValue value;
    // Fires straight through the handle, not through the control. The event must be dropped, as
    // the sink belongs to the thread that made the control.
    control->FireEvent(kOnCameraSelected, {int64_t{0}, std::string("cam0")});
    called = control->Call(kLoadXMLFile, {std::string("/x")}, &value);
    set = control->SetProperty(kImgPath, std::string("/x"));
    got = control->GetProperty(kImgPath, &value);
    madeOffThread = CreateControlByClassId(kFixtureWidgetClassId, nullptr);
  });
  // Joining first makes the results written by the other thread readable here without a race.
  other.join();
  EXPECT_FALSE(called);
  EXPECT_FALSE(set);
  EXPECT_FALSE(got);
  EXPECT_EQ(madeOffThread, nullptr);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(control->LastResult(), com::kRPC_E_WRONG_THREAD);
  EXPECT_EQ(CallLog(*control), "");
  // Five operations were refused: the event, the call, the property write and read, and the
  // creation. Each has to leave a trace in the log.
  EXPECT_GE(Mentions(com::HexResult(com::kRPC_E_WRONG_THREAD)), 5u);
}

TEST_F(ControlDispatchTest, HandlesComeAndGoWhoeverDeletesTheWindowFirst) {
  std::vector<std::string> events;
  // The three deletion orders take turns, 50 rounds each, so a leftover from one round would show
  // in the next or in the final count.
  for (int round = 0; round < 150; ++round) {
    // A plain pointer, because the switch decides when the host is deleted relative to the handle.
    auto* host = new QWidget;
    std::unique_ptr<ControlHandle> control = CreateControlByClassId(kFixtureWidgetClassId, host);
    ASSERT_NE(control, nullptr);
    control->SetEventSink([&](int id, const ControlArgs&) { events.push_back(std::to_string(id)); });
    ControlValue result;
    switch (round % 3) {
      case 0:  // the host window first
        delete host;
        // The handle notices that its window has gone: the widget reads as null, and calls fail
        // with E_FAIL instead of reaching the control.
        EXPECT_EQ(control->Widget(), nullptr);
        EXPECT_FALSE(control->Call(test::kFixtureFire, {int64_t{1}}, &result));
        EXPECT_EQ(control->LastResult(), com::kE_FAIL);
        control.reset();
        break;
      case 1: {  // the handle first: the window goes with the next event loop or the host
        // QPointer becomes null when the widget is deleted, so it shows whether the window is
        // still there after the handle has gone.
        QPointer<QWidget> window = control->Widget();
        control.reset();
        ASSERT_TRUE(window);
        // Even rounds, such as 4, run the pending deferred deletion and lose the window here. In
        // odd rounds, such as 1, it lives on until the host deletes it as its child.
        if (round % 2 == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.isNull(), round % 2 == 0);
        delete host;
        EXPECT_TRUE(window.isNull());
        break;
      }
      case 2:  // the control deletes its own window inside a call
        // The call still succeeds although the window disappears while it runs. Only the next call
        // fails.
        EXPECT_TRUE(control->Call(test::kFixtureDestroy, {}, &result));
        EXPECT_EQ(control->Widget(), nullptr);
        EXPECT_FALSE(control->Call(test::kFixtureFire, {int64_t{1}}, &result));
        control.reset();
        delete host;
        break;
    }
  }
  // Sinks were set in all rounds, but the events were requested only after the windows had gone,
  // so none may arrive.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(FixtureLiveControls(), 0);
}

TEST_F(ControlDispatchTest, ClassesWithoutAControlFactoryGiveNoneLoggedOnce) {
  // A folder below the module folder, named with the process id so that parallel runs do not share
  // it.
  const fs::path folder = fs::path(platform::ModuleFolder()) / ("comnone-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // A registration-only library registers a class that offers no object.
  fs::copy_file(fs::path(platform::ModuleFolder()) / "libfixture_control_placeholder.so", folder / "libplaceholder.so",
                fs::copy_options::overwrite_existing);
  ASSERT_TRUE(com::RegisterControlFile((folder / "libplaceholder.so").string()).Ok());
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "libfixture_control_oldiface.so").Ok());
  // Three different causes: a library that registers a class but offers no object, one whose
  // control has an older interface, and a class id that nobody registered.
  struct Case {
    const char* classId;
    int32_t why;
  } cases[] = {{"{F1C70000-0000-4000-8000-0000000000A1}", com::kCLASS_E_CLASSNOTAVAILABLE},
               {test::kFixtureOldInterfaceClassId, com::kE_NOINTERFACE},
               {"{F1C70000-0000-4000-8000-0000000000FF}", com::kREGDB_E_CLASSNOTREG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    const size_t before = Mentions(com::HexResult(c.why));
    EXPECT_EQ(CreateControlByClassId(c.classId, &parent), nullptr);
    // The second attempt fails in the same way but adds no log line, so the mentions grow by one
    // and not by two.
    EXPECT_EQ(CreateControlByClassId(c.classId, &parent), nullptr);
    EXPECT_EQ(Mentions(com::HexResult(c.why)) - before, 1u);
  }
  // With an error code, a failed clean-up does not throw and so does not fail the test.
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST_F(ControlDispatchTest, TheAboutBoxGoesThroughTheModalSeam) {
  // Takes the place of the real dialogs and records the calls. It lives on the stack, so the
  // previous service is put back before the function ends.
  ScriptedModalService script;
  IModalService* previous = SetModalService(&script);
  std::unique_ptr<ControlHandle> control = Make();
  ASSERT_NE(control, nullptr);
  ControlValue result;
  EXPECT_TRUE(control->Call(com::kDISPID_ABOUTBOX, {}, &result));
  SetModalService(previous);
  const std::vector<ModalCall> boxes = script.CallsOf(ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "About Fixture Control");
  EXPECT_EQ(boxes[0].text, "Fixture Control, Version 1.0");
  // The box must belong to the control's own window, not to the host window around it.
  EXPECT_EQ(boxes[0].owner.data(), control->Widget());
}

}  // namespace
}  // namespace tavix::ui
