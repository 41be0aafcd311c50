/*
 * Keeps loaded pictures in one flat list that Find searches from the front and Add extends at the
 * back, both after the same thread check.
 */
#include "ui/base/BitmapCache.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/Log.h"

namespace tavix {

namespace {
QThread* g_firstUser = nullptr;
}

BitmapCache::BitmapCache() {
  // Instance() builds the cache on first use, so without an application object the thread making
  // that call becomes the owner.
  if (!QCoreApplication::instance()) g_firstUser = QThread::currentThread();
}

BitmapCache& BitmapCache::Instance() {
  static BitmapCache cache;
  return cache;
}

bool BitmapCache::OnOwnerThread() const {
  const QCoreApplication* app = QCoreApplication::instance();
  QThread* owner = app ? app->thread() : g_firstUser;
  return owner == nullptr || owner == QThread::currentThread();
}

bool BitmapCache::CheckThread(const char* what) const {
  if (OnOwnerThread()) return true;
  TAVIX_LOG_ERROR(std::string("bitmap cache: ") + what + " refused off the UI thread");
  return false;
}

bool BitmapCache::Find(const std::string& path, QImage& picture) const {
  if (!CheckThread("lookup")) return false;
  for (const auto& [key, image] : entries_) {
    if (key == path) {
      picture = image;
      return true;
    }
  }
  return false;
}

bool BitmapCache::Add(const std::string& path, const QImage& picture) {
  if (!CheckThread("insert") || picture.isNull()) return false;
  // Paths are not checked for duplicates; Find returns the oldest entry, so a second picture under
  // the same path stays hidden behind the first.
  entries_.emplace_back(path, picture);
  return true;
}

size_t BitmapCache::Size() const { return entries_.size(); }

}  // namespace tavix
