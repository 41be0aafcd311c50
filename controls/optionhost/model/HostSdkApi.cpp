#include "controls/optionhost/model/HostSdkApi.h"

namespace tavix::optionhost {

const HostSdkApi& RealHostSdkApi() {
  static const HostSdkApi api;  // every entry the library's own function
  return api;
}

}  // namespace tavix::optionhost
