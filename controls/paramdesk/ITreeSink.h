#pragma once
// Where the tree build puts its nodes: the control's tree window, or a test's record.
#include <cstdint>
#include <string>

namespace tavix::paramdesk {

class ITreeSink {
 public:
  virtual ~ITreeSink() = default;
  // Drops every node.
  virtual void Clear() = 0;
  // Appends a node under parent (0: the root level) with its shown label; its id (> 0).
  virtual int Add(int parent, const std::string& label, int type, int image, int selectedImage) = 0;
  virtual void Remove(int node) = 0;
  virtual void Expand(int node) = 0;
  virtual int ChildCount(int node) const = 0;
  // The load progress position (only while the progress window exists).
  virtual void Progress(int position) = 0;
};

}  // namespace tavix::paramdesk
