/*
 * Maps between the operation ids kept in messages, the operation names used in URLs and in the
 * "CFL_Asynch" line, and the classes that carry each operation. One constant table feeds
 * everything: the two searches walk it from the start, the id and name conversions wrap those
 * searches, and the two factories search by name and then call the creator stored in the row. The
 * table is never changed at run time, so the lookups need no lock and no set-up call. A new
 * operation needs a row here and classes that are visible through the included headers.
 */
#include "net/CFLOperationTable.h"

#include <new>

#include "net/CFLCatalogue.h"
#include "net/CFLUnknownPacketRequest.h"
#include "net/CFLUnknownPacketResponse.h"

namespace tavix::net {
namespace {

// Gives every class the same plain function signature, so that its address can be stored in a row.
// T must be a complete, non-abstract class that can be built without arguments and converts to
// CFLMessage*; a row naming any other class does not compile. The two unknown-packet classes are
// made through this template as well, although they have no row. The result points to the
// CFLMessage part of the new object.
template <class T>
CFLMessage* Create() {
  // The nothrow form turns a failed allocation of the object itself into nullptr, so callers must
  // test the result. It does not cover exceptions thrown while the constructor of T runs; those
  // still pass through to the caller.
  return new (std::nothrow) T();
}

// Ids 1 to 115 without 15, 16, 18, 19 and 73. cuStopMatrix and cuCloseMatrix share one
// response class, as do cuPrePoint and prePoint; it carries the id of the first of each pair.
constexpr CFLOperationRow kRows[] = {
    {1, "loginSvr", &Create<CFLLoginFunServerRequest>, &Create<CFLLoginFunServerResponse>},
    {2, "logoutSvr", &Create<CFLLogoutFunServerRequest>, &Create<CFLLogoutFunServerResponse>},
    {3, "heartbeat", &Create<CFLHeartBeatRequest>, &Create<CFLHeartBeatResponse>},
    {4, "addCamera", &Create<CFLAddCameraRequest>, &Create<CFLAddCameraResponse>},
    {5, "deleteCamera", &Create<CFLDeleteCameraRequest>, &Create<CFLDeleteCameraResponse>},
    {6, "suspendCamera", &Create<CFLSuspendCameraRequest>, &Create<CFLSuspendCameraResponse>},
    {7, "resumeCamera", &Create<CFLResumeCameraRequest>, &Create<CFLResumeCameraResponse>},
    {8, "addClient", &Create<CFLAddClientRequest>, &Create<CFLAddClientResponse>},
    {9, "deleteClient", &Create<CFLDeleteClientRequest>, &Create<CFLDeleteClientResponse>},
    {10, "suspendClient", &Create<CFLSuspendClientRequest>, &Create<CFLSuspendClientResponse>},
    {11, "resumeClient", &Create<CFLResumeClientRequest>, &Create<CFLResumeClientResponse>},
    {12, "getMTSConfig", &Create<CFLGetMtsConfigRequest>, &Create<CFLGetMtsConfigResponse>},
    {13, "setMTSConfig", &Create<CFLSetMtsConfigRequest>, &Create<CFLSetMtsConfigResponse>},
    {14, "startRecord", &Create<CFLStartRecordRequest>, &Create<CFLStartRecordResponse>},
    {17, "stopRecord", &Create<CFLStopRecordRequest>, &Create<CFLStopRecordResponse>},
    {20, "startPlayback", &Create<CFLStartPlaybackRequest>, &Create<CFLStartPlaybackResponse>},
    {21, "deleteRecord", &Create<CFLDeleteRecordRequest>, &Create<CFLDeleteRecordResponse>},
    {22, "addDiskConfig", &Create<CFLAddDiskConfigRequest>, &Create<CFLAddDiskConfigResponse>},
    {23, "deleteDiskConfig", &Create<CFLDeleteDiskConfigRequest>, &Create<CFLDeleteDiskConfigResponse>},
    {24, "getSSConfig", &Create<CFLGetSsConfigRequest>, &Create<CFLGetSsConfigResponse>},
    {25, "setSSConfig", &Create<CFLSetSsConfigRequest>, &Create<CFLSetSsConfigResponse>},
    {26, "changePassword", &Create<CFLChangePasswordRequest>, &Create<CFLChangePasswordResponse>},
    {27, "changeSesKey", &Create<CFLChangeSessionKeyRequest>, &Create<CFLChangeSessionKeyResponse>},
    {28, "timeSync", &Create<CFLTimeSyncRequest>, &Create<CFLTimeSyncResponse>},
    {29, "msgSubscribe", &Create<CFLMessageSubscribeRequest>, &Create<CFLMessageSubscribeResponse>},
    {30, "msgNotify", &Create<CFLMessageNotifyRequest>, &Create<CFLMessageNotifyResponse>},
    {31, "rebootSvr", &Create<CFLRebootServerRequest>, &Create<CFLRebootServerResponse>},
    {32, "suspendSvr", &Create<CFLSuspendServerRequest>, &Create<CFLSuspendServerResponse>},
    {33, "resumeSvr", &Create<CFLResumeServerRequest>, &Create<CFLResumeServerResponse>},
    {34, "startDevSes", &Create<CFLStartDeviceSessionRequest>, &Create<CFLStartDeviceSessionResponse>},
    {35, "stopDevSes", &Create<CFLStopDeviceSessionRequest>, &Create<CFLStopDeviceSessionResponse>},
    {36, "startClientSes", &Create<CFLStartClientSessionRequest>, &Create<CFLStartClientSessionResponse>},
    {37, "stopClientSes", &Create<CFLStopClientSessionRequest>, &Create<CFLStopClientSessionResponse>},
    {38, "register", &Create<CFLRegisterToBlsRequest>, &Create<CFLRegisterToBlsResponse>},
    {39, "unregister", &Create<CFLUnregisterFromBlsRequest>, &Create<CFLUnregisterFromBlsResponse>},
    {40, "cuSessPrepare", &Create<CFLCUSessionPrepareRequest>, &Create<CFLCUSessionPrepareResponse>},
    {41, "cuLogin", &Create<CFLCULoginRequest>, &Create<CFLCULoginResponse>},
    {42, "cuLogout", &Create<CFLCULogoutRequest>, &Create<CFLCULogoutResponse>},
    {43, "cuHeartbeat", &Create<CFLCUHeartBeatRequest>, &Create<CFLCUHeartBeatResponse>},
    {44, "cuGetFile", &Create<CFLCUGetFileRequest>, &Create<CFLCUGetFileResponse>},
    {45, "cuRequestVideo", &Create<CFLCUVideoRequest>, &Create<CFLCUVideoResponse>},
    {46, "cuChangePassword", &Create<CFLCUChangePasswordRequest>, &Create<CFLCUChangePasswordResponse>},
    {47, "cuFunMessage", &Create<CFLCUMessageRequest>, &Create<CFLCUMessageResponse>},
    {48, "cuGetUserGroups", &Create<CFLCUGetUsergroupRequest>, &Create<CFLCUGetUsergroupResponse>},
    {49, "cuUploadMonitorPlay", &Create<CFLCUUploadMonitorRequest>, &Create<CFLCUUploadMonitorResponse>},
    {50, "cuStopVideo", &Create<CFLCUStopVideoRequest>, &Create<CFLCUStopVideoResponse>},
    {51, "cuQueryRecord", &Create<CFLCUQueryRecordRequest>, &Create<CFLCUQueryRecordResponse>},
    {52, "cuStartPlayBack", &Create<CFLCUStartPlayBackRequest>, &Create<CFLCUStartPlayBackResponse>},
    {53, "cuStopPlayBack", &Create<CFLCUStopPlayBackRequest>, &Create<CFLCUStopPlayBackResponse>},
    {54, "addDvr", &Create<CFLAddDvrRequest>, &Create<CFLAddDvrResponse>},
    {55, "deleteDvr", &Create<CFLDeleteDvrRequest>, &Create<CFLDeleteDvrResponse>},
    {56, "suspendDvr", &Create<CFLSuspendDvrRequest>, &Create<CFLSuspendDvrResponse>},
    {57, "resumeDvr", &Create<CFLResumeDvrRequest>, &Create<CFLResumeDvrResponse>},
    {58, "dmsDeleteClient", &Create<CFLDeleteDMSClientRequest>, &Create<CFLDeleteDMSClientResponse>},
    {59, "dmsAddClient", &Create<CFLAddDMSClientRequest>, &Create<CFLAddDMSClientResponse>},
    {60, "dmsCancelGrant", &Create<CFLCancelGrantRequest>, &Create<CFLCancelGrantResponse>},
    {61, "dmsGrantClient", &Create<CFLGrantClientRequest>, &Create<CFLGrantClientResponse>},
    {62, "cuAlarm", &Create<CFLCUAlarmRequest>, &Create<CFLCUAlarmResponse>},
    {63, "cuGetDeviceStatus", &Create<CFLCUGetDeviceStatusRequest>, &Create<CFLCUGetDeviceStatusResponse>},
    {64, "cuDeviceStatus", &Create<CFLCUDeviceStatusRequest>, &Create<CFLCUDeviceStatusResponse>},
    {65, "cuPtz", &Create<CFLCUPtzRequest>, &Create<CFLCUPtzResponse>},
    {66, "cuConnectToDMS", &Create<CFLCUConnectToDMSRequest>, &Create<CFLCUConnectToDMSResponse>},
    {67, "cuDeviceGrant", &Create<CFLCUDeviceGrantRequest>, &Create<CFLCUDeviceGrantResponse>},
    {68, "internalAlarm", &Create<CFLAlarmRequest>, &Create<CFLAlarmResponse>},
    {69, "internalDeviceStatus", &Create<CFLDeviceStatusRequest>, &Create<CFLDeviceStatusResponse>},
    {70, "internalPtz", &Create<CFLPtzRequest>, &Create<CFLPtzResponse>},
    {71, "stopPlayback", &Create<CFLStopPlaybackRequest>, &Create<CFLStopPlaybackResponse>},
    {72, "queryRecord", &Create<CFLQueryRecordRequest>, &Create<CFLQueryRecordResponse>},
    {74, "cuQueryPoint", &Create<CFLCUQueryPointRequest>, &Create<CFLCUQueryPointResponse>},
    {75, "cuCameraOperation", &Create<CFLCUCameraOperationRequest>, &Create<CFLCUCameraOperationResponse>},
    {76, "cuLoadCruise", &Create<CFLCULoadCruiseRequest>, &Create<CFLCULoadCruiseResponse>},
    {77, "cuSaveCruise", &Create<CFLCUSaveCruiseRequest>, &Create<CFLCUSaveCruiseResponse>},
    {78, "cuPrePoint", &Create<CFLCUPointRequest>, &Create<CFLCUPointResponse>},
    {79, "prePoint", &Create<CFLPointRequest>, &Create<CFLCUPointResponse>},
    {80, "cuDevSet", &Create<CFLCUDeviceSetRequest>, &Create<CFLCUDeviceSetResponse>},
    {81, "cuQueryDevSetting", &Create<CFLCUQueryDeviceSettingRequest>, &Create<CFLCUQueryDeviceSettingResponse>},
    {82, "queryDevSetting", &Create<CFLQueryDeviceSettingRequest>, &Create<CFLQueryDeviceSettingResponse>},
    {83, "DevSet", &Create<CFLDeviceSetRequest>, &Create<CFLDeviceSetResponse>},
    {84, "cuStartTimePlayback", &Create<CFLCUTimePlayRequest>, &Create<CFLCUTimePlayResponse>},
    {85, "startTimePlayback", &Create<CFLTimePlayRequest>, &Create<CFLTimePlayResponse>},
    {86, "cuSaveData", &Create<CFLCUSaveDataRequest>, &Create<CFLCUSaveDataResponse>},
    {87, "cuLoadData", &Create<CFLCULoadDataRequest>, &Create<CFLCULoadDataResponse>},
    {88, "cuCancelGrant", &Create<CFLCUCancelGrantRequest>, &Create<CFLCUCancelGrantResponse>},
    {89, "cuStopMatrix", &Create<CFLCUMatrixStopRequest>, &Create<CFLCUMatrixStopResponse>},
    {90, "cuStartMatrix", &Create<CFLCUMatrixStartRequest>, &Create<CFLCUMatrixStartResponse>},
    {91, "stopMatrix", &Create<CFLMatrixStopRequest>, &Create<CFLMatrixStopResponse>},
    {92, "startMatrix", &Create<CFLMatrixStartRequest>, &Create<CFLMatrixStartResponse>},
    {93, "dnsNotify", &Create<CFLDdnsConfigNotifyRequest>, &Create<CFLDdnsConfigNotifyResponse>},
    {94, "cuSit", &Create<CFLCUSitRequest>, &Create<CFLCUSitResponse>},
    {95, "cuCloseMatrix", &Create<CFLCUMatrixCloseRequest>, &Create<CFLCUMatrixStopResponse>},
    {96, "closeMatrix", &Create<CFLMatrixCloseRequest>, &Create<CFLMatrixCloseResponse>},
    {97, "cuQueryFile", &Create<CFLCUQueryFileRequest>, &Create<CFLCUQueryFileResponse>},
    {98, "cuStartTalk", &Create<CFLCUStartTalkRequest>, &Create<CFLCUStartTalkResponse>},
    {99, "cuStopTalk", &Create<CFLCUStopTalkRequest>, &Create<CFLCUStopTalkResponse>},
    {100, "startTalk", &Create<CFLStartTalkRequest>, &Create<CFLStartTalkResponse>},
    {101, "stopTalk", &Create<CFLStopTalkRequest>, &Create<CFLStopTalkResponse>},
    {102, "startSnap", &Create<CFLSnapRequest>, &Create<CFLSnapResponse>},
    {103, "TaskStartSnap", &Create<CFLStartSnapTaskRequest>, &Create<CFLStartSnapTaskResponse>},
    {104, "recordPlanQuery", &Create<CFLQueryRecordPlanRequest>, &Create<CFLQueryRecordPlanResponse>},
    {105, "recordPlanAdd", &Create<CFLAddRecordPlanRequest>, &Create<CFLAddRecordPlanResponse>},
    {106, "cuPtzArrange", &Create<CFLCUPtzArrangeRequest>, &Create<CFLCUPtzArrangeResponse>},
    {107, "cuPtzNotify", &Create<CFLCUPtzNotifyRequest>, &Create<CFLCUPtzNotifyResponse>},
    {108, "cuAlarmUpdate", &Create<CFLCUAlarmUpdateRequest>, &Create<CFLCUAlarmUpdateResponse>},
    {109, "cuQueryAlarm", &Create<CFLCUQueryAlarmRequest>, &Create<CFLCUQueryAlarmResponse>},
    {110, "startDomainPlayback", &Create<CFLDomainPlayRequest>, &Create<CFLDomainPlayResponse>},
    {111, "funRecordFileNotify", &Create<CFLFunRecordFileNotifyRequest>, &Create<CFLFunRecordFileNotifyResponse>},
    {112, "funDevRecordStatus", &Create<CFLDeviceRecordStatusRequest>, &Create<CFLDeviceRecordStatusResponse>},
    {113, "funAddAutoRegCamera", &Create<CFLAddAutoRegCameraRequest>, &Create<CFLAddAutoRegCameraResponse>},
    {114, "cuRecQueryByAlarm", &Create<CFLCUQueryRecordByAlarmRequest>, &Create<CFLCUQueryRecordByAlarmResponse>},
    {115, "cuControlOut", &Create<CFLCUControlOutRequest>, &Create<CFLCUControlOutResponse>},
};

}  // namespace

// Points at the first row of an array that lives as long as the program, so the caller must not
// free it. The array has no end marker, so a walk over it must be bounded by CFLOperationRowCount.
const CFLOperationRow* CFLOperationRows() { return kRows; }
// Computed from the array itself, so it follows when rows are added or removed. It is 110 at
// present, which is less than the highest id, 115, and therefore must not be used as a limit for
// ids.
size_t CFLOperationRowCount() { return sizeof(kRows) / sizeof(kRows[0]); }

// Searches by comparing ids, because an id is not a position in the table: the gaps shift the
// later rows, so id 17 sits at index 14, id 20 at index 15 and id 74 at index 68. Indexing with id
// - 1 would give the wrong row after id 14. Ids in a gap, zero and negative ids all end in
// nullptr.
const CFLOperationRow* CFLFindOperation(int32_t id) {
  for (const CFLOperationRow& row : kRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The comparison covers the full length and the case of the name, and the spellings in the table
// are not uniform: "DevSet" and "TaskStartSnap" start with a capital, and "startPlayback" differs
// from "cuStartPlayBack" in its second half too. The first match wins, so a second row with the
// same name would never be found by name.
const CFLOperationRow* CFLFindOperation(const std::string& name) {
  for (const CFLOperationRow& row : kRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Zero can stand for "not found" because no row uses it as an id, and it is also the value a
// message's operation field has by default. For example, "cuPtz" gives 65 while "cuptz" gives 0. A
// header line with an unknown operation name therefore sets the field to 0 instead of failing.
int32_t CFLOperationFromName(const std::string& name) {
  const CFLOperationRow* row = CFLFindOperation(name);
  return row != nullptr ? row->id : 0;
}

// The result is never null, so the URL and header builders can append it without a test. The
// fallback text is no row's name, so it converts back to 0: a message with id 15 is written as
// "invalidOperation" and read again as operation 0. The pointer refers to a string literal and
// must not be freed.
const char* CFLOperationToName(int32_t id) {
  const CFLOperationRow* row = CFLFindOperation(id);
  return row != nullptr ? row->name : "invalidOperation";
}

// An unknown name still yields an object, so a non-null result does not prove that the operation
// exists; use CFLFindOperation when that matters. To start from an id, convert it with
// CFLOperationToName first; an id without a row then leads to the unknown-packet class.
CFLMessage* CFLCreateRequest(const std::string& operationName) {
  const CFLOperationRow* row = CFLFindOperation(operationName);
  if (row == nullptr) return Create<CFLUnknownPacketRequest>();
  // Every row now has both creators; the test lets a row leave one out, and nullptr then means the
  // same to the caller as a failed allocation.
  return row->createRequest != nullptr ? row->createRequest() : nullptr;
}

// Works like CFLCreateRequest but uses the other creator of the row. Two names can lead to one
// class here: "cuCloseMatrix" gives the same response type as "cuStopMatrix", with 89 and not 95
// as its id, and "prePoint" gives that of "cuPrePoint". Code that needs the operation asked for
// should keep the name or id of the request rather than read it from a fresh response.
CFLMessage* CFLCreateResponse(const std::string& operationName) {
  const CFLOperationRow* row = CFLFindOperation(operationName);
  if (row == nullptr) return Create<CFLUnknownPacketResponse>();
  return row->createResponse != nullptr ? row->createResponse() : nullptr;
}

}  // namespace tavix::net
