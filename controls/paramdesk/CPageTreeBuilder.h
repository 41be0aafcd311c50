#pragma once
// The page tree's node table: which nodes the control shows, in which order, under which
// device facts, host switches and rights. Reads the records it needs from the source,
// runs every node through the checks and hands the nodes that pass to the sink. Qt-free.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/paramdesk/CTreeChecks.h"
#include "controls/paramdesk/ITreeSink.h"

namespace tavix::paramdesk {

// Byte offsets of the page records the tree reads.
inline constexpr int kVersionRecordBytes = 1212;
inline constexpr int kVersionDeviceType = 52;
inline constexpr int kVersionAlarmIn = 137;
inline constexpr int kVersionAlarmOut = 138;
inline constexpr int kVersionSerialPorts = 145;
inline constexpr int kAbilityRecordBytes = 280;
inline constexpr int kAbilitySnapWord = 12;
inline constexpr int kOldMatrixRecordBytes = 348;

// Node types with a meaning of their own.
inline constexpr int kRootType = 1;
inline constexpr int kNetworkType = 15;
inline constexpr int kExtendType = 45;
inline constexpr int kFirstForeignType = 46;

struct ForeignPages {
  bool slot0Alive = false;
  std::vector<std::string> names;  // used slots in order
};

class CPageTreeBuilder {
 public:
  using Translate = std::function<std::string(const std::string&)>;

  CPageTreeBuilder(IParamSource& source, ITreeSink& sink, Translate translate)
      : source_(source), sink_(sink), checks_(source), translate_(std::move(translate)) {}

  // Builds the tree: true when the root was inserted.
  bool Build(const ForeignPages& foreign);

  // The NETWORK node while it is expanded (0: none), as the last build left it.
  int NetworkNode() const { return networkNode_; }
  int RootNode() const { return root_; }

 private:
  int AddNode(int parent, const std::string& label, int type, int image, int selectedImage);
  // Keeps a group that got a child (expanded), removes one that got none.
  bool CloseGroup(int group);

  IParamSource& source_;
  ITreeSink& sink_;
  CTreeChecks checks_;
  Translate translate_;
  int networkNode_ = 0;
  int root_ = 0;
};

}  // namespace tavix::paramdesk
