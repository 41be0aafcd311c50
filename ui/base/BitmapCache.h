#pragma once
// The process-wide list of (path, picture) through which every skin loads its picture
// files. Entries keep insertion order, are keyed by the whole path (compared exactly) and
// live until the program ends. The list belongs to the UI thread: a call from any other
// thread is refused and logged.
#include <QImage>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tavix {

class BitmapCache {
 public:
  static BitmapCache& Instance();

  // The picture cached under exactly this path; false when there is none or when called
  // off the UI thread.
  bool Find(const std::string& path, QImage& picture) const;
  // Appends an entry; false (nothing stored) off the UI thread or for a null picture.
  bool Add(const std::string& path, const QImage& picture);
  size_t Size() const;

  // True on the thread that owns the cache: the application's thread when one exists,
  // else the thread that first used the cache.
  bool OnOwnerThread() const;

 private:
  BitmapCache();
  bool CheckThread(const char* what) const;

  std::vector<std::pair<std::string, QImage>> entries_;
};

}  // namespace tavix
