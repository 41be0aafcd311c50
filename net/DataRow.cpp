/*
 * Ends one use of a row: the last Release deletes it or recycles it.
 */
#include "net/DataRow.h"

#include "net/DataRowPool.h"

namespace tavix::net {

int32_t DataRow::Release() {
  const int32_t count = DecrementCount();
  if (count >= 1) return count;
  if (pool_ == nullptr) {
    delete this;
    return 0;
  }
  // Cleared before Put, because an idle row may at once belong to another thread's Get.
  started = 0;
  pool_->Put(this);
  return count;
}

}  // namespace tavix::net
