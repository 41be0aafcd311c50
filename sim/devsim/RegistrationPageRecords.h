#pragma once
// The platform access records of the registration family a simulated device starts with
// (extended 190, the type as the channel): valid named fields, zero-padded texts, 0xA5 in
// the bytes no field names, and the two text blocks (types 31 and 33) as their pages write
// them.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// The record of a type of the family; empty for another type.
std::vector<uint8_t> RegistrationPageRecord(int type, const DeviceProfile& profile);
// Puts every record of the family that the store does not hold yet.
void PutRegistrationPageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
