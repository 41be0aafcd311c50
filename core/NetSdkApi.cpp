/*
 * Every caller gets the same table, valid until the program ends.
 */
#include "core/NetSdkApi.h"

namespace tavix {

const NetSdkApi& RealNetSdkApi() {
  static const NetSdkApi api;
  return api;
}

}  // namespace tavix
