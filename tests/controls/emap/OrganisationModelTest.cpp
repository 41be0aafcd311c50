// The organisation tree's nodes: keyed collections with their cursors, copies and clones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/emap/CFLDepartment.h"
#include "controls/emap/CFLDeviceNodes.h"
#include "controls/emap/CFLOrganization.h"

namespace tavix::emap {
namespace {

// The tests here build small trees of organisation nodes and check how children are keyed, owned,
// walked and copied. A parent owns its children: create makes one in place, add takes over the
// caller's unique_ptr only when it succeeds, and both set the parent pointer. The cursor of a walk
// is part of the node, so DeviceWalk needs a non-const node and leaves its cursor at the end.
// copyFrom and clone build new children at every level, so a copy outlives its source.
std::vector<std::string> DeviceWalk(CFLXmlNode& node) {
  std::vector<std::string> ids;
  for (CFLDevice* d = node.getFirstDevice(); d; d = node.getNextDevice()) ids.push_back(d->id.str());
  return ids;
}

TEST(OrganisationModelTest, CollectionsWalkInKeyOrderAndCursorsStayAtTheEnd) {
  CFLOrganization root;
  // A walk over an empty collection is valid and simply answers none, from both calls.
  EXPECT_EQ(root.getFirstDevice(), nullptr);
  EXPECT_EQ(root.getNextDevice(), nullptr);

  for (const char* id : {"A", "9", "10"}) ASSERT_NE(root.createDevice(id), nullptr);
  // Device keys compare as text, so 10 comes before 9, and digits come before letters.
  EXPECT_EQ(DeviceWalk(root), (std::vector<std::string>{"10", "9", "A"}));
  EXPECT_EQ(root.getNextDevice(), nullptr);  // keeps answering none after the end
  EXPECT_EQ(root.getNextDevice(), nullptr);
  EXPECT_EQ(root.getFirstDevice()->id.str(), "10");  // a fresh walk

  for (uint32_t id : {4294967295u, 10u, 2u}) ASSERT_NE(root.createDepartment(id), nullptr);
  std::vector<uint32_t> keys;
  for (CFLDepartment* d = root.getFirstDepartment(); d; d = root.getNextDepartment()) keys.push_back(d->id);
  // Department keys are unsigned: 4294967295 sorts last, where a signed key of the same bits would
  // be -1 and come first.
  EXPECT_EQ(keys, (std::vector<uint32_t>{2, 10, 4294967295u}));

  // A paused walk survives the removal of the node it stands on.
  ASSERT_EQ(root.getFirstDevice()->id.str(), "10");
  ASSERT_EQ(root.getNextDevice()->id.str(), "9");
  EXPECT_EQ(root.removeDevice("9"), kCFLOk);
  // The removed 9 was the walk's current node, yet the walk goes on to A without a restart.
  EXPECT_EQ(root.getNextDevice()->id.str(), "A");
  EXPECT_EQ(root.getNextDevice(), nullptr);
}

// The add calls take the unique_ptr by reference so that a refusal can leave the node with the
// caller. The caller reads the outcome from the result, or from whether its pointer is now null.
TEST(OrganisationModelTest, AddRefusesTakenKeysAndNullNodesLeavingThemWithTheCaller) {
  CFLOrganization root;
  CFLDevice* first = root.createDevice("d1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getParent(), &root);
  EXPECT_EQ(root.createDevice("d1"), nullptr);

  auto second = std::make_unique<CFLDevice>();
  second->title = "second";
  EXPECT_EQ(root.addDevice("d1", second), kCFLFailed);
  ASSERT_NE(second, nullptr);  // still the caller's
  EXPECT_EQ(root.findDevice("d1"), first);
  EXPECT_EQ(root.getDeviceCount(), 1u);

  std::unique_ptr<CFLDevice> none;
  // A null node is refused even though the key d2 is free, and the refusal doesn't take the key:
  // the next add uses it.
  EXPECT_EQ(root.addDevice("d2", none), kCFLFailed);
  EXPECT_EQ(root.addDevice("d2", second), kCFLOk);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(root.findDevice("d2")->getParent(), &root);
  // Removing an unknown key is a failure here, not a quiet success.
  EXPECT_EQ(root.removeDevice("d3"), kCFLFailed);
  EXPECT_EQ(root.removeDevice("d2"), kCFLOk);
  EXPECT_EQ(root.findDevice("d2"), nullptr);
}

TEST(OrganisationModelTest, CreateCutsTheIdButKeysByTheWholeText) {
  CFLOrganization root;
  const std::string key(40, 'k');
  CFLDevice* device = root.createDevice(key);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->id.str(), std::string(31, 'k'));
  EXPECT_EQ(root.findDevice(key), device);
  // The shortened id isn't a key, so a node's own id field can't always be used to find it again.
  EXPECT_EQ(root.findDevice(std::string(31, 'k')), nullptr);

  // Cuts count characters and never split one.
  const std::string wide = std::string(30, 'x') + "éé";
  // The text has 32 characters and the id keeps 31 of them. The é takes two bytes in UTF-8, so a
  // limit counted in bytes would have cut through it.
  EXPECT_EQ(root.createDevice(wide)->id.str(), std::string(30, 'x') + "é");
}

// copyFrom replaces the target's contents and doesn't merge: the fields are taken over, the device
// called old disappears, and the children are rebuilt as new nodes.
TEST(OrganisationModelTest, CopyFromCopiesDeeplyAndCopyingItselfChangesNothing) {
  CFLOrganization source;
  source.grade = 4;
  source.modifiedTime = 99;
  CFLDepartment* department = source.createDepartment(7);
  department->name = "Dept";
  department->createDevice("inner")->createChannel(0)->title = "cam";
  auto domain = std::make_unique<CFLDomain>();
  domain->id = "dom";
  ASSERT_EQ(source.addDomain("dom", domain), kCFLOk);

  CFLOrganization target;
  target.createDevice("old");
  // The cast picks one of the copyFrom overloads, which a bare nullptr would leave ambiguous. A
  // null source is refused.
  EXPECT_EQ(target.copyFrom(static_cast<const CFLOrganization*>(nullptr)), kCFLFailed);
  ASSERT_EQ(target.copyFrom(&source), kCFLOk);
  EXPECT_EQ(target.grade, 4u);
  EXPECT_EQ(target.modifiedTime, 99u);
  EXPECT_EQ(target.findDevice("old"), nullptr);
  CFLDepartment* copied = target.findDepartment(7);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, department);
  // Parent pointers have to lead to the new nodes at each level; one still aimed at the source
  // tree would dangle once the source is gone.
  EXPECT_EQ(copied->getParent(), &target);
  EXPECT_EQ(copied->name.str(), "Dept");
  ASSERT_NE(copied->findDevice("inner"), nullptr);
  EXPECT_EQ(copied->findDevice("inner")->findChannel(0)->title.str(), "cam");
  EXPECT_EQ(copied->findDevice("inner")->getParent(), copied);
  EXPECT_NE(target.findDomain("dom"), nullptr);

  // Copying the node onto itself keeps it whole.
  ASSERT_EQ(target.copyFrom(&target), kCFLOk);
  EXPECT_NE(target.findDepartment(7), nullptr);
  EXPECT_FALSE(target.isEmpty());

  // A source inside the target's own subtree is copied before anything is destroyed.
  ASSERT_EQ(target.copyFrom(static_cast<const CFLXmlNode*>(target.findDepartment(7))), kCFLOk);
  ASSERT_NE(target.findDevice("inner"), nullptr);
  EXPECT_EQ(target.findDevice("inner")->findChannel(0)->title.str(), "cam");
  // The target took over the contents of department 7, not the department itself. Device inner now
  // hangs directly under the target, and the department it came from is gone.
  EXPECT_EQ(target.findDepartment(7), nullptr);

  CFLOrganization empty;
  // An empty source is a valid one and empties the target, unlike a null source.
  ASSERT_EQ(target.copyFrom(&empty), kCFLOk);
  EXPECT_TRUE(target.isEmpty());
}

// clear works only on the collections that every node shares. Plain fields such as the name stay,
// and so do the children a class adds itself, such as a device's channels.
TEST(OrganisationModelTest, ClearEmptiesTheSevenCollectionsOnly) {
  CFLDepartment department;
  department.name = "kept";
  department.createDevice("d");
  department.createPEDevice("p");
  department.clear();
  EXPECT_TRUE(department.isEmpty());
  EXPECT_EQ(department.name.str(), "kept");

  CFLDevice device;
  device.createChannel(1);
  device.clear();
  EXPECT_EQ(device.getChannelCount(), 1u);  // a class's own children stay
}

TEST(OrganisationModelTest, OwnCollectionsKeyByIndexOrIdAndRefuseTakenKeys) {
  CFLDevice device;
  ASSERT_NE(device.createChannel(3), nullptr);
  // A second create under a taken index returns null; it doesn't hand back the channel already
  // there.
  EXPECT_EQ(device.createChannel(3), nullptr);
  device.createChannel(5);
  device.createChannel(-1);
  device.createChannel(0);
  std::vector<int32_t> order;
  for (CFLChannel* c = device.getFirstChannel(); c; c = device.getNextChannel()) order.push_back(c->index);
  // Channels sort by signed index whatever the order of creation, and gaps and negative indexes
  // are allowed.
  EXPECT_EQ(order, (std::vector<int32_t>{-1, 0, 3, 5}));
  EXPECT_EQ(device.findChannel(5)->getParent(), &device);

  CFLDoorController doors;
  doors.createDoor("door1");
  auto other = std::make_unique<CFLDoor>();
  EXPECT_EQ(doors.addDoor("door1", other), kCFLFailed);
  EXPECT_EQ(doors.removeDoor("door9"), kCFLFailed);
  EXPECT_EQ(doors.getDoorCount(), 1u);
}

// The source gets fields, rights and three kinds of children, so a member left out of clone shows
// up as a difference.
TEST(OrganisationModelTest, ClonesAreFreeIndependentDeepCopies) {
  auto source = std::make_unique<CFLDevice>();
  source->id = "dev";
  source->title = "title";
  source->port = 80;
  source->user = "op";
  source->rights.SetFlag(9001, true);
  source->rights.Grant(9001, 3);
  for (int32_t i : {0, 2}) source->createChannel(i)->camera = "c" + std::to_string(i);
  source->createAlarm(1)->title = "alarm";
  source->createAlarmout(4)->alertdev = 9;
  CFLOrganization holder;
  auto held = std::move(source);
  // The raw pointer has to be taken before the add, which leaves held empty.
  CFLDevice* original = held.get();
  ASSERT_EQ(holder.addDevice("dev", held), kCFLOk);

  std::unique_ptr<CFLDevice> copy = original->clone();
  // The original sits under holder, but its clone belongs to no parent and can be added anywhere.
  EXPECT_EQ(copy->getParent(), nullptr);
  EXPECT_EQ(copy->id.str(), "dev");
  EXPECT_EQ(copy->port, 80);
  EXPECT_EQ(copy->user.str(), "op");
  EXPECT_EQ(copy->rights, original->rights);
  ASSERT_EQ(copy->getChannelCount(), 2u);
  EXPECT_NE(copy->findChannel(2), original->findChannel(2));
  EXPECT_EQ(copy->findChannel(2)->getParent(), copy.get());
  // From here on original is dangling, and only the copy is read. Children shared with the
  // original would now be gone as well.
  holder.clear();  // destroys the original
  EXPECT_EQ(copy->findChannel(2)->camera.str(), "c2");
  EXPECT_EQ(copy->findAlarm(1)->title.str(), "alarm");
  EXPECT_EQ(copy->findAlarmout(4)->alertdev, 9);

  CFLSpotInput spot;
  spot.index = -1;
  spot.changerate = 0.1;
  spot.level3 = -1e300;
  const auto spotCopy = spot.clone();
  EXPECT_EQ(spotCopy->index, -1);
  // Comparing the bytes demands the same bit pattern. A copy that passed through decimal text
  // could change 0.1 or -1e300 slightly.
  EXPECT_EQ(std::memcmp(&spotCopy->changerate, &spot.changerate, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&spotCopy->level3, &spot.level3, sizeof(double)), 0);

  CFLPEDevice pe;
  pe.id = "pe";
  pe.ip = "127.0.0.1";
  pe.createSpotInput("s")->level1 = 2.5;
  pe.createSpotOutput("o");
  const auto peCopy = pe.clone();
  EXPECT_EQ(peCopy->ip.str(), "127.0.0.1");
  EXPECT_EQ(peCopy->findSpotInput("s")->level1, 2.5);
  EXPECT_EQ(peCopy->getSpotOutputCount(), 1u);
}

// Merging 9001:5 with 9001:3$9006 keeps a grant found on either side. The result lists 9001 with 3
// and 5 in ascending order, then 9006, which has no grants and so is written without a colon.
TEST(OrganisationModelTest, RightsMergeOrsFlagsAndGrants) {
  CFLRights a = CFLRights::Parse("9001:5");
  const CFLRights b = CFLRights::Parse("9001:3$9006");
  a.Merge(b);
  EXPECT_TRUE(a.Granted(9001, 3));
  EXPECT_TRUE(a.Granted(9001, 5));
  EXPECT_TRUE(a.Flag(9006));
  EXPECT_EQ(a.Present(), 1);
  EXPECT_EQ(a.Format(), "9001:3,5$9006");
}

}  // namespace
}  // namespace tavix::emap
