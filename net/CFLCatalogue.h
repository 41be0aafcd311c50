#pragma once
// Every request and response class of the operation table.
#include "net/CFLAlarmStatusOperations.h"
#include "net/CFLCUSaveDataRequest.h"
#include "net/CFLCameraClientDvrOperations.h"
#include "net/CFLClientUnitOperations.h"
#include "net/CFLConfigDataOperations.h"
#include "net/CFLGrantOperations.h"
#include "net/CFLMatrixOperations.h"
#include "net/CFLPtzOperations.h"
#include "net/CFLRecordPlaybackOperations.h"
#include "net/CFLRecordQueryOperations.h"
#include "net/CFLServerOperations.h"
#include "net/CFLTalkOperations.h"
