/*
 * Describes configuration, disk and device-setting messages as plain members plus a BindOwn that
 * ties wire keys to them. The form and XML base classes use those bindings together with a layout
 * to write and read bodies. Messages that share a body share a base class, and the concrete
 * classes below it add just an operation number. A request and its reply carry the same number,
 * for example 12 for both getMTSConfig classes. Constructors that name a layout are defined in the
 * source file, where the layout constants are local.
 */
#pragma once
// Configuration and data operations: getMTSConfig, setMTSConfig, addDiskConfig,
// deleteDiskConfig, getSSConfig, setSSConfig, cuDevSet, cuQueryDevSetting,
// queryDevSetting, DevSet, the cuSaveData response and cuLoadData.
#include <vector>

#include "net/CFLCatalogueBase.h"

namespace tavix::net {

// getMTSConfig and getSSConfig: GET with "?configtype=<signed value>" in the URL and the
// single pair "useless" as body.
class CFLGetConfigRequest : public CFLMessageRequest {
 public:
  // Rebuilds the URL on each call, so a changed configtype is picked up by encoding again.
  int Encode() override;
  // Returns the bytes consumed, or -1 when the message cannot be decoded; a missing configtype or
  // useless is not an error and leaves that member as it was.
  int Decode(const char* text, int length) override;
  // Encode and Decode of this class do not use these bindings, so a key renamed here must also be
  // renamed in both of them, in CarriedKeys and in the header comment.
  void BindFields(CFLFieldBinder& b) override {
    b.U32("configtype", configtype);
    b.Text("useless", useless, 4);
  }
  std::string CarriedKeys() const override { return "configtype useless"; }

  uint32_t configtype = 0;

 protected:
  // Protected, so that an object is created through a derived class that supplies the operation
  // number.
  explicit CFLGetConfigRequest(int32_t operationId);
};
class CFLGetMtsConfigRequest : public CFLGetConfigRequest {
 public:
  CFLGetMtsConfigRequest() : CFLGetConfigRequest(12) {}
};
class CFLGetSsConfigRequest : public CFLGetConfigRequest {
 public:
  CFLGetSsConfigRequest() : CFLGetConfigRequest(24) {}
};

// Unlike the GET request, this one carries configtype in the form body, where it is written
// unsigned.
class CFLSetConfigRequest : public CFLFormRequest {
 public:
  uint32_t configtype = 0;

 protected:
  explicit CFLSetConfigRequest(int32_t operationId);
  // The base class binds useless after this call, so it is left out here although the layout lists
  // it.
  void BindOwn(CFLFieldBinder& b) override { b.U32("configtype", configtype); }
};
class CFLSetMtsConfigRequest : public CFLSetConfigRequest {
 public:
  CFLSetMtsConfigRequest() : CFLSetConfigRequest(13) {}
};
class CFLSetSsConfigRequest : public CFLSetConfigRequest {
 public:
  CFLSetSsConfigRequest() : CFLSetConfigRequest(25) {}
};

class CFLAddDiskConfigRequest : public CFLFormRequest {
 public:
  CFLAddDiskConfigRequest();
  // The capacity includes one byte for a terminator: StoreFieldValue keeps 31 characters of a
  // received value, while FormatFieldValue returns the string uncut.
  std::string diskid;  // 32 bytes
  uint32_t type = 0;
  uint32_t readblock = 0;
  uint32_t writeblock = 0;
  std::string root;  // 128 bytes
  std::string ip;    // 20 bytes
  // Bound as 16 bits, so a received 70000 is stored as 4464.
  uint16_t port = 0;
  uint32_t prot = 0;

 protected:
  // The binding order differs from the layout's, which starts with type; this is harmless because
  // keys are found by name.
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("diskid", diskid, 32);
    b.U32("type", type);
    b.U32("readblock", readblock);
    b.U32("writeblock", writeblock);
    b.Text("root", root, 128);
    b.Text("ip", ip, 20);
    b.U16("port", port);
    b.U32("prot", prot);
  }
};

// Needs just the identifier of the disk; the remaining settings of the add request are not sent.
class CFLDeleteDiskConfigRequest : public CFLFormRequest {
 public:
  CFLDeleteDiskConfigRequest();
  std::string diskid;  // 32 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override { b.Text("diskid", diskid, 32); }
};

// The device-set layout of cuDevSet and DevSet.
class CFLDeviceSetBody : public CFLFormRequest {
 public:
  uint32_t clientid = 0;
  std::string cameraid;  // 32 bytes
  uint8_t channelno = 0;
  std::string devid;  // 32 bytes
  // These four settings are one byte wide and keep the low 8 bits on decode, so a received 300
  // becomes 44.
  uint8_t rate = 0;
  uint8_t quality = 0;
  uint8_t size = 0;
  uint8_t stream = 0;

 protected:
  // Takes the layout from the derived class because the two operations use different pair buffers.
  // The layout is held by reference and must outlive the message.
  CFLDeviceSetBody(int32_t operationId, const CFLFormLayout& layout) : CFLFormRequest(operationId, layout) {}
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.Text("cameraid", cameraid, 32);
    b.U8("channelno", channelno);
    b.Text("devid", devid, 32);
    b.U8("rate", rate);
    b.U8("quality", quality);
    b.U8("size", size);
    b.U8("stream", stream);
  }
};
// Operation 80, with the larger pair buffer; DevSet is operation 83.
class CFLCUDeviceSetRequest : public CFLDeviceSetBody {
 public:
  CFLCUDeviceSetRequest();
};
class CFLDeviceSetRequest : public CFLDeviceSetBody {
 public:
  CFLDeviceSetRequest();
};

// The query layout of cuQueryDevSetting and queryDevSetting.
class CFLQuerySettingBody : public CFLFormRequest {
 public:
  uint32_t clientid = 0;
  std::string cameraid;  // 32 bytes
  uint8_t channelno = 0;
  std::string devid;  // 32 bytes

 protected:
  // As with the device-set body, the derived class chooses the layout, 512 bytes of pair buffer
  // for operation 81 and 128 for 82.
  CFLQuerySettingBody(int32_t operationId, const CFLFormLayout& layout) : CFLFormRequest(operationId, layout) {}
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.Text("cameraid", cameraid, 32);
    b.U8("channelno", channelno);
    b.Text("devid", devid, 32);
  }
};
class CFLCUQueryDeviceSettingRequest : public CFLQuerySettingBody {
 public:
  CFLCUQueryDeviceSettingRequest();
};
class CFLQueryDeviceSettingRequest : public CFLQuerySettingBody {
 public:
  CFLQueryDeviceSettingRequest();
};

class CFLCULoadDataRequest : public CFLFormRequest {
 public:
  CFLCULoadDataRequest();
  uint32_t clientid = 0;
  // The longest text among the requests here; 255 characters are kept on decode, which the
  // 512-byte pair buffer of its layout has room for.
  std::string filename;  // 256 bytes

 protected:
  void BindOwn(CFLFieldBinder& b) override {
    b.U32("clientid", clientid);
    b.Text("filename", filename, 256);
  }
};

// Reply of getMTSConfig and getSSConfig: the configuration text.
class CFLConfigTextResponse : public CFLXmlResponse {
 public:
  // Text here, whereas the member of the same name in the device-setting classes is a one-byte
  // number.
  std::string stream;  // 2048 bytes

 protected:
  explicit CFLConfigTextResponse(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override { b.Text("stream", stream, 2048); }
};
class CFLGetMtsConfigResponse : public CFLConfigTextResponse {
 public:
  CFLGetMtsConfigResponse() : CFLConfigTextResponse(12) {}
};
class CFLGetSsConfigResponse : public CFLConfigTextResponse {
 public:
  CFLGetSsConfigResponse() : CFLConfigTextResponse(24) {}
};

// The client-level reply body: clientname, level and useless.
class CFLClientLevelResponse : public CFLXmlResponse {
 public:
  std::string clientname;  // 64 bytes
  uint8_t level = 0;

 protected:
  // The flag selects between two layouts with identical keys that differ just in
  // kXmlIncompleteMinusTwo.
  CFLClientLevelResponse(int32_t operationId, bool incompleteMinusTwo = false);
  void BindOwn(CFLFieldBinder& b) override {
    b.Text("clientname", clientname, 64);
    b.U8("level", level);
  }
};
// Passes true and so gets the layout with kXmlIncompleteMinusTwo set.
class CFLCUDeviceSetResponse : public CFLClientLevelResponse {
 public:
  CFLCUDeviceSetResponse() : CFLClientLevelResponse(80, true) {}
};

// Adds no fields of its own, hence no BindOwn; its layout names useless alone, unlike the reply of
// operation 80, which also has clientname and level.
class CFLDeviceSetResponse : public CFLXmlResponse {
 public:
  CFLDeviceSetResponse();
};

// Returns the same four one-byte settings that the device-set requests send, under the same keys.
class CFLQuerySettingResponse : public CFLXmlResponse {
 public:
  uint8_t rate = 0;
  uint8_t quality = 0;
  uint8_t size = 0;
  uint8_t stream = 0;

 protected:
  explicit CFLQuerySettingResponse(int32_t operationId);
  void BindOwn(CFLFieldBinder& b) override {
    b.U8("rate", rate);
    b.U8("quality", quality);
    b.U8("size", size);
    b.U8("stream", stream);
  }
};
class CFLCUQueryDeviceSettingResponse : public CFLQuerySettingResponse {
 public:
  CFLCUQueryDeviceSettingResponse() : CFLQuerySettingResponse(81) {}
};
class CFLQueryDeviceSettingResponse : public CFLQuerySettingResponse {
 public:
  CFLQueryDeviceSettingResponse() : CFLQuerySettingResponse(82) {}
};

// cuLoadData reply: a data block that its body codec neither fills nor reads.
class CFLCULoadDataResponse : public CFLBodylessResponse {
 public:
  CFLCULoadDataResponse() : CFLBodylessResponse(87) {}
  uint32_t count = 0;
  std::vector<char> data;
  std::vector<char> encoded;
};

// The numbers 13, 22, 23 and 25 repeat those of the matching request classes above and must change
// together with them.
CFL_DEFAULT_REPLY_CLASS(CFLSetMtsConfigResponse, 13);
CFL_DEFAULT_REPLY_CLASS(CFLAddDiskConfigResponse, 22);
CFL_DEFAULT_REPLY_CLASS(CFLDeleteDiskConfigResponse, 23);
CFL_DEFAULT_REPLY_CLASS(CFLSetSsConfigResponse, 25);
CFL_DEFAULT_REPLY_CLASS(CFLCUSaveDataResponse, 86);

}  // namespace tavix::net
