// A control's method called through its dispatch table (the handle every host holds)
// beside the same method called on the typed widget: what the argument checks, the variant
// arguments and the thunk cost per call.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/com/AtlasViewerContract.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix {
namespace {

using ui::ControlArgs;
using ui::ControlValue;

// Times the same three methods twice, once called directly on a small widget and once through its
// control handle, so the difference between paired figures is the cost of dispatch. The table ties
// each dispatch id to its argument kinds and to a lambda that unpacks them and calls the typed
// method. The bodies do next to nothing, which keeps the call itself the main cost. One further
// benchmark reaches a method by name instead of by id.
class BenchControl : public QWidget {
 public:
  explicit BenchControl(QWidget* parent) : QWidget(parent) {}
  ui::ControlEvents events;

  int32_t EnableIconZoom(int32_t on) {
    zoom_ = on;
    return 0;
  }
  int16_t EnableCameraNode(const std::string& id, int16_t enable, int16_t) {
    last_ = id;
    zoom_ += enable;
    return 0;
  }
  int16_t SetNodeInfo(const std::string& id, const EmapNodeInfo& info) {
    last_ = id;
    zoom_ += info.state;
    return 0;
  }

  // The table is a function-local static, built on the first call. Constructing a Bench makes that
  // call before the timed loop starts, so building it is not measured. The index each lambda reads
  // must match the position of that kind in the list beside it.
  static const ui::DispatchTable<BenchControl>& Dispatch() {
    using namespace atlasviewer;
    static const ui::DispatchTable<BenchControl> table{
        "bench control",
        {ui::Method<BenchControl>(kEnableIconZoom, "EnableIconZoom", {}, {ui::kLongArg},
                                  [](BenchControl& c, const ControlArgs& a) -> ControlValue {
                                    return int64_t{c.EnableIconZoom(ui::ArgLong(a, 0))};
                                  }),
         ui::Method<BenchControl>(kEnableCameraNode, "EnableCameraNode", {}, {ui::kTextArg, ui::kShortArg, ui::kShortArg},
                                  [](BenchControl& c, const ControlArgs& a) -> ControlValue {
                                    return int64_t{c.EnableCameraNode(ui::ArgText(a, 0), ui::ArgShort(a, 1),
                                                                      ui::ArgShort(a, 2))};
                                  }),
         ui::Method<BenchControl>(kSetNodeInfo, "SetNodeInfo", {}, {ui::kTextArg, ui::RecordArg<EmapNodeInfo>()},
                                  [](BenchControl& c, const ControlArgs& a) -> ControlValue {
                                    return int64_t{c.SetNodeInfo(ui::ArgText(a, 0), ui::ArgRecord<EmapNodeInfo>(a, 1))};
                                  })}};
    return table;
  }

 private:
  // Wide because two of the methods add to it on every iteration: at 1 per call a 32-bit counter
  // would overflow after about 2.1 billion calls.
  int64_t zoom_ = 0;
  std::string last_;
};

// Members are destroyed in reverse order, so the handle goes before the host, whose destructor
// deletes any child widget still there.
struct Bench {
  QWidget host;
  BenchControl* widget = new BenchControl(&host);
  std::unique_ptr<ui::ControlHandle> handle =
      std::make_unique<ui::DispatchedControl<BenchControl>>(widget, BenchControl::Dispatch());
};

void BM_TypedLong(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(b.widget->EnableIconZoom(1));
}
BENCHMARK(BM_TypedLong);

void BM_DispatchedLong(benchmark::State& state) {
  Bench b;
  ControlValue result;
  for (auto _ : state) {
    // The argument list is built inside the loop, so its cost counts as part of the dispatched
    // call.
    b.handle->Call(atlasviewer::kEnableIconZoom, {int64_t{1}}, &result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_DispatchedLong);

void BM_TypedTextAndShorts(benchmark::State& state) {
  Bench b;
  const std::string id = "10010003";
  for (auto _ : state) benchmark::DoNotOptimize(b.widget->EnableCameraNode(id, 1, 0));
}
BENCHMARK(BM_TypedTextAndShorts);

void BM_DispatchedTextAndShorts(benchmark::State& state) {
  Bench b;
  const std::string id = "10010003";
  ControlValue result;
  for (auto _ : state) {
    b.handle->Call(atlasviewer::kEnableCameraNode, {id, int64_t{1}, int64_t{0}}, &result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_DispatchedTextAndShorts);

void BM_TypedRecord(benchmark::State& state) {
  Bench b;
  const std::string id = "10010003";
  const EmapNodeInfo info{"Camera 3", -1, 1, ""};
  for (auto _ : state) benchmark::DoNotOptimize(b.widget->SetNodeInfo(id, info));
}
BENCHMARK(BM_TypedRecord);

void BM_DispatchedRecord(benchmark::State& state) {
  Bench b;
  const std::string id = "10010003";
  const EmapNodeInfo info{"Camera 3", -1, 1, ""};
  ControlValue result;
  for (auto _ : state) {
    b.handle->Call(atlasviewer::kSetNodeInfo, {id, ui::RecordOf(info)}, &result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_DispatchedRecord);

void BM_DispatchedByName(benchmark::State& state) {
  Bench b;
  ControlValue result;
  for (auto _ : state) {
    // The name is in lower case while the table spells it EnableIconZoom. Method and argument are
    // those of BM_DispatchedLong, so the gap between the two is the price of finding the method by
    // name.
    b.handle->CallByName("enableiconzoom", {int64_t{1}}, &result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_DispatchedByName);

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt chooses its platform plugin here, so the variable has to be set before, and no Bench can
  // create its widgets until this object exists.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
