// Regions: the department's shared references, the region document and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/emap/CFLDepartment.h"
#include "controls/emap/CFLRegion.h"
#include "tests/controls/emap/EmapTestData.h"

namespace tavix::emap {
namespace {

using test::Golden;

// A region that counts its destruction.
class CountedRegion : public CFLRegion {
 public:
  // Keeps a reference to the test's counter, so the counter must outlive the region. The base
  // destructor is virtual, so a release through a CFLRegion pointer is counted too.
  explicit CountedRegion(int& destroyed) : destroyed_(destroyed) {}
  ~CountedRegion() override { ++destroyed_; }

 private:
  int& destroyed_;
};

// Returns a heap region to which no reference has been added. The caller must hand it to a
// department, which then holds the reference, or delete it. A failed read marks the test as failed
// but still returns the region.
CFLRegion* ReadRegion(const std::string& text) {
  auto* region = new CFLRegion();
  EXPECT_EQ(region->fromStream(text.c_str()), kCFLOk);
  return region;
}

// Covers the document through a stream and through a file, and shows that channel ids may repeat
// within a region device.
TEST(RegionTest, GoldenRegionRoundTripsByteForByte) {
  const std::string golden = Golden("Region.xml");
  CFLRegion region;
  ASSERT_EQ(region.fromStream(golden.c_str()), kCFLOk);
  EXPECT_EQ(region.toText(), golden);
  EXPECT_TRUE(test::XmllintAccepts(golden));
  EXPECT_EQ(region.getDepId(), 4294967295u);
  EXPECT_EQ(region.getModifiedTime(), 1700000000123u);
  CFLRegionDevice* device = region.findDevice("10");
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->getChannelCount(), 3u);
  EXPECT_EQ(device->findChannel("10_0")->type, 1);  // the earlier of two
  // Removal takes one channel, the first with that id. The later one of type 3 stays and is what
  // the next search finds.
  EXPECT_EQ(device->removeChannel("10_0"), kCFLOk);
  EXPECT_EQ(device->getChannelCount(), 2u);
  EXPECT_EQ(device->findChannel("10_0")->type, 3);
  EXPECT_EQ(device->removeChannel("none"), -1);

  const auto dir = tavix::test::MakeTempDir("region");
  CFLRegion fromFile;
  ASSERT_EQ(fromFile.fromFile(test::DataPath("Region.xml").c_str()), kCFLOk);
  ASSERT_EQ(fromFile.toFile((dir / "r.xml").c_str()), kCFLOk);
  EXPECT_EQ(tavix::test::ReadFile(dir / "r.xml"), golden);
  // File errors have separate codes: -1 for an empty or null path, -2 for a file that cannot be
  // read, -3 for one that cannot be written.
  EXPECT_EQ(fromFile.toFile(""), -1);
  EXPECT_EQ(fromFile.toFile((dir / "none" / "r.xml").c_str()), -3);
  EXPECT_EQ(fromFile.fromFile((dir / "missing.xml").c_str()), -2);
  EXPECT_EQ(fromFile.fromFile(nullptr), -1);
}

// A region that lacks one of its own texts fails, while an incomplete device or channel inside it
// is passed over and the result is still kCFLOk. So kCFLOk does not mean that everything in the
// document was taken.
TEST(RegionTest, ReaderSkipsIncompleteDevicesAndChannels) {
  struct Case {
    const char* what;
    std::string text;
    int result;
  };
  const std::vector<Case> cases = {
      {"empty text", "", -1},
      {"unparsable", "<Region", -2},
      {"no Region", "<Other/>", -1},
      {"no title", "<Region id=\"r\" regionid=\"x\" coding=\"c\"/>", kCFLNoText},
      {"no coding", "<Region id=\"r\" title=\"t\" regionid=\"x\"/>", kCFLNoText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFLRegion region;
    EXPECT_EQ(region.fromStream(c.text.c_str()), c.result);
    // The last two cases do carry id="r". It is not kept, because a failing region leaves the
    // object's id empty.
    EXPECT_EQ(region.getId(), "");
  }
  CFLRegion region;
  ASSERT_EQ(region.fromStream("<Region id=\"r\" title=\"t\" regionid=\"x\" coding=\"c\">"
                              "<Device id=\"a\" type=\"1\"><Channel id=\"c1\" type=\"1\"/><Channel type=\"1\"/>"
                              "<Channel id=\"c3\"/></Device>"
                              "<Device id=\"a\" type=\"2\"><Channel id=\"lost\" type=\"1\"/></Device>"
                              "<Device id=\"b\"/></Region>"),
            kCFLOk);
  // Of the first "a" only channel c1 stays, since one of the others has no id and the other no
  // type. The second "a" is skipped together with its channel and is not merged into the first,
  // and "b" has no type.
  ASSERT_EQ(region.getDeviceCount(), 1u);
  EXPECT_EQ(region.findDevice("a")->type, 1);
  EXPECT_EQ(region.findDevice("a")->getChannelCount(), 1u);
  EXPECT_EQ(region.findDevice("a")->findChannel("lost"), nullptr);
}

TEST(RegionTest, DepartmentsHoldOneReferenceAndReplacingReleasesIt) {
  // Lives outside the block because the department releases its last region when the block ends,
  // and that region still writes to the counter.
  int destroyed = 0;
  {
    CFLDepartment department;
    auto* first = new CountedRegion(destroyed);
    auto* second = new CountedRegion(destroyed);
    // A refused call takes no reference, so the caller still owns the region. That is why `first`
    // can be added properly afterwards and then shows a count of exactly 1.
    EXPECT_EQ(department.addRegion(nullptr, first), -1);
    EXPECT_EQ(department.addRegion("", first), -1);
    EXPECT_EQ(department.addRegion("r", nullptr), -1);

    ASSERT_EQ(department.addRegion("r", first), kCFLOk);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->getParent(), &department);
    // Storing the same region again changes nothing (it must not be freed and re-added).
    ASSERT_EQ(department.addRegion("r", first), kCFLOk);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(department.findRegion("r"), first);

    // Replacing drops the department's reference: another holder keeps the first alive.
    first->AddRef();
    // The extra reference took `first` to 2, and replacing it brings it back to 1. Its parent is
    // cleared as well, so a region that outlives its place does not point at a department that may
    // be gone.
    ASSERT_EQ(department.addRegion("r", second), kCFLOk);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(department.findRegion("r"), second);
    // Release returns the references left. At 0 the region has destroyed itself, so `first` must
    // not be used after this line.
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(destroyed, 1);

    EXPECT_EQ(department.removeRegion("none"), -1);
    EXPECT_EQ(department.removeRegion(nullptr), -1);
    auto* third = new CountedRegion(destroyed);
    ASSERT_EQ(department.addRegion("t", third), kCFLOk);
    // The department held the only reference, so removing the region also destroys it, and `third`
    // is dangling from here on.
    ASSERT_EQ(department.removeRegion("t"), kCFLOk);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(department.findRegion("t"), nullptr);
  }
  EXPECT_EQ(destroyed, 3);  // the department released the second
}

TEST(RegionTest, ClonesAreFreeAndDepartmentCopiesOwnTheirRegions) {
  CFLDepartment department;
  department.id = 4;
  CFLRegion* region = ReadRegion(Golden("Region.xml"));
  ASSERT_EQ(department.addRegion("stored-under-another-key", region), kCFLOk);
  department.addRegion("unnamed", new CFLRegion());  // an empty id is not copied

  // A clone has no parent and a count of 0, so it belongs to the caller and is deleted directly.
  // Its devices point to the clone and not to the source region.
  CFLRegion* regionCopy = region->clone();
  EXPECT_EQ(regionCopy->getParent(), nullptr);
  EXPECT_EQ(regionCopy->RefCount(), 0);
  EXPECT_EQ(regionCopy->toText(), region->toText());
  EXPECT_EQ(regionCopy->findDevice("10")->getParent(), regionCopy);
  delete regionCopy;

  const auto deviceCopy = region->findDevice("10")->clone();
  EXPECT_EQ(deviceCopy->getParent(), nullptr);
  EXPECT_EQ(deviceCopy->getChannelCount(), 3u);
  EXPECT_EQ(deviceCopy->getFirstChannel()->getParent(), deviceCopy.get());

  const auto copy = department.clone();
  EXPECT_EQ(copy->id, 4u);
  // Two regions were stored but only one is copied. The copy files it under the region's own id
  // "r1", so the key used in the original department is not carried over.
  EXPECT_EQ(copy->getRegionCount(), 1u);
  CFLRegion* copied = copy->findRegion("r1");
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, region);
  EXPECT_EQ(copied->getParent(), copy.get());
  EXPECT_EQ(copied->RefCount(), 1);
  EXPECT_EQ(copied->getTitle(), "West wing é");
}

// The buffer rule is the same as for the organisation, size() + 2, but a short buffer is reported
// as -3 here and a null one as -1.
TEST(RegionTest, ToStreamNeedsTwoBytesBeyondTheText) {
  CFLRegion region;
  ASSERT_EQ(region.fromStream(Golden("Region.xml").c_str()), kCFLOk);
  const std::string text = region.toText();
  std::vector<char> buffer(text.size() + 2);
  size_t length = 5;
  EXPECT_EQ(region.toStream(buffer.data(), text.size() + 1, &length), -3);
  EXPECT_EQ(length, 0u);
  ASSERT_EQ(region.toStream(buffer.data(), text.size() + 2, &length), kCFLOk);
  EXPECT_EQ(std::string(buffer.data(), length), text);
  EXPECT_EQ(region.toStream(nullptr, 10, &length), -1);

  CFLRegion other;
  std::unique_ptr<CFLRegionDevice> none;
  EXPECT_EQ(other.addDevice("x", none), -1);
  ASSERT_NE(other.createDevice("x"), nullptr);
  auto device = std::make_unique<CFLRegionDevice>();
  // addDevice takes the pointer by reference and empties it only on success. Here "x" is already
  // taken by createDevice, so the result is -2 and the caller still owns the device.
  EXPECT_EQ(other.addDevice("x", device), -2);
  EXPECT_NE(device, nullptr);
  EXPECT_EQ(other.removeDevice("y"), -1);
}

}  // namespace
}  // namespace tavix::emap
