/*
 * Holds message fields as plain members and exposes them by key through BindOwn, which the form
 * and XML base classes declare. Where two operations carry the same fields, a shared body class
 * binds them and small derived classes add just the operation number. Replies are paired with
 * requests by that same number. A new field needs a member, a binding here and a key in the layout
 * of the source file.
 */
#pragma once
// Alarm and device status operations: cuAlarm, cuGetDeviceStatus, cuDeviceStatus,
// internalAlarm, internalDeviceStatus, cuAlarmUpdate and cuQueryAlarm.
#include "net/CFLCatalogueBase.h"

namespace tavix::net {

// The alarm report layout of cuAlarm and internalAlarm.
class CFLAlarmReportBody : public CFLFormRequest {
 public:
  uint8_t channelno = 0;
  std::string id;  // 32 bytes
  uint8_t type = 0;
  uint8_t status = 0;
  uint32_t alarmLevel = 0;
  uint32_t alarmTime = 0;
  uint32_t devtype = 0;
  std::string message;  // 256 bytes

 protected:
  // Protected, so a report is created through a derived class that fixes its operation number.
  explicit CFLAlarmReportBody(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override {
    b.U8("channelno", channelno);
    // The 32 repeats the byte limit noted at the member; change both together.
    b.Text("id", id, 32);
    b.U8("type", type);
    b.U8("status", status);
    b.U32("alarmLevel", alarmLevel);
    b.U32("alarmTime", alarmTime);
    b.U32("devtype", devtype);
    b.Text("message", message, 256);
  }
};
// Adds nothing but operation number 62; CFLAlarmRequest sends the same fields as 68.
class CFLCUAlarmRequest : public CFLAlarmReportBody {
 public:
  CFLCUAlarmRequest() : CFLAlarmReportBody(62) {}
};
class CFLAlarmRequest : public CFLAlarmReportBody {
 public:
  CFLAlarmRequest() : CFLAlarmReportBody(68) {}
};

// Names the device devid where the report body uses id, and allows a message of 1024 bytes instead
// of 256.
class CFLCUAlarmUpdateRequest : public CFLFormRequest {
 public:
  CFLCUAlarmUpdateRequest();
  uint8_t channelno = 0;
  std::string devid;  // 32 bytes
  uint8_t type = 0;
  uint8_t status = 0;
  uint32_t alarmLevel = 0;
  uint32_t alarmTime = 0;
  uint32_t userId = 0;
  std::string username;  // 64 bytes
  uint32_t confirmTime = 0;
  std::string message;  // 1024 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U8("channelno", channelno);
    b.Text("devid", devid, 32);
    b.U8("type", type);
    b.U8("status", status);
    b.U32("alarmLevel", alarmLevel);
    b.U32("alarmTime", alarmTime);
    b.U32("userId", userId);
    b.Text("username", username, 64);
    b.U32("confirmTime", confirmTime);
    b.Text("message", message, 1024);
  }
};

// Field widths differ from the report body: channelno has 32 bits here and 8 there, while devtype
// has 8 here and 32 there.
class CFLCUQueryAlarmRequest : public CFLFormRequest {
 public:
  CFLCUQueryAlarmRequest();
  uint32_t userId = 0;
  std::string devid;  // 32 bytes
  uint32_t channelno = 0;
  uint32_t startTime = 0;
  uint32_t endtime = 0;
  uint32_t alarmLevel = 0;
  uint8_t source = 0;
  uint8_t type = 0;
  uint8_t devtype = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("userId", userId);
    b.Text("devid", devid, 32);
    b.U32("channelno", channelno);
    b.U32("startTime", startTime);
    // The key is written endtime, with a small t unlike startTime, and matches the layout's
    // spelling.
    b.U32("endtime", endtime);
    b.U32("alarmLevel", alarmLevel);
    b.U8("source", source);
    b.U8("type", type);
    b.U8("devtype", devtype);
  }
};

class CFLCUGetDeviceStatusRequest : public CFLFormRequest {
 public:
  CFLCUGetDeviceStatusRequest();
  std::string id;  // 32 bytes
  // 32 bits wide here, though the type in the alarm messages has 8.
  uint32_t type = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.U32("type", type);
  }
};

// The status report layout of cuDeviceStatus and internalDeviceStatus.
class CFLDeviceStatusBody : public CFLFormRequest {
 public:
  std::string id;  // 32 bytes
  uint8_t status = 0;

 protected:
  // The derived classes pass 64 or 69; the fields and layout stay the same for both.
  explicit CFLDeviceStatusBody(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("id", id, 32);
    b.U8("status", status);
  }
};
class CFLCUDeviceStatusRequest : public CFLDeviceStatusBody {
 public:
  CFLCUDeviceStatusRequest() : CFLDeviceStatusBody(64) {}
};
class CFLDeviceStatusRequest : public CFLDeviceStatusBody {
 public:
  CFLDeviceStatusRequest() : CFLDeviceStatusBody(69) {}
};

class CFLCUGetDeviceStatusResponse : public CFLXmlResponse {
 public:
  CFLCUGetDeviceStatusResponse();
  // Starts at 0, so a 0 read later does not by itself show that the answer carried a status.
  uint8_t status = 0;

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.U8("status", status); }
};

// The number ties a reply to its request: 62 belongs to CFLCUAlarmRequest, 68 to CFLAlarmRequest.
CFL_DEFAULT_REPLY_CLASS(CFLCUAlarmResponse, 62);
CFL_DEFAULT_REPLY_CLASS(CFLCUDeviceStatusResponse, 64);
CFL_DEFAULT_REPLY_CLASS(CFLAlarmResponse, 68);
CFL_DEFAULT_REPLY_CLASS(CFLDeviceStatusResponse, 69);
CFL_DEFAULT_REPLY_CLASS(CFLCUAlarmUpdateResponse, 108);
CFL_BODYLESS_REPLY_CLASS(CFLCUQueryAlarmResponse, 109);

}  // namespace tavix::net
