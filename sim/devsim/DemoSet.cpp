#include "sim/devsim/DemoSet.h"

#include <tinyxml2.h>

#include <cstring>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/SecretBox.h"
#include "sdk/devproto/SearchPackets.h"
#include "sdk/devproto/StreamFrame.h"

namespace tavix::devsim {

namespace {

// A switch of the rule file set to 1, whatever it was.
void SwitchOn(std::string& rules, const std::string& key) {
  const size_t at = rules.find(key + "=");
  if (at == std::string::npos) {
    rules += key + "=1\r\n";
    return;
  }
  const size_t value = at + key.size() + 1;
  rules.replace(value, rules.find("\r\n", value) - value, "1");
}

// A switch of the rule file's [CfgFunction] section set to 1 (the section the default
// rule file opens with).
void FunctionOn(std::string& rules, const std::string& key) {
  const std::string section = "[CfgFunction]\r\n";
  const size_t at = rules.find(section);
  if (at == std::string::npos) {
    rules = section + key + "=1\r\n" + rules;
    return;
  }
  rules.insert(at + section.size(), key + "=1\r\n");
}

// The device list keeps user names and passwords of at most 8 bytes.
constexpr size_t kMaxCredentialBytes = 8;

DemoDevice MakeDevice(const std::string& id, const std::string& title, const std::string& model, uint8_t type,
                      uint8_t channels, uint8_t inputs, uint8_t outputs, uint8_t macTail) {
  DemoDevice d;
  d.title = title;
  d.model = model;
  d.profile.deviceId = id;
  d.profile.name = title;
  d.profile.serial = "TVX" + id;
  d.profile.mac = {0x02, 0x54, 0x56, 0x58, 0x10, macTail};
  d.profile.deviceType = type;
  d.profile.channels = channels;
  d.profile.alarmInputs = inputs;
  d.profile.alarmOutputs = outputs;
  d.profile.user = "admin";
  d.profile.password = "demo";
  d.profile.logHistory = true;
  return d;
}

void AddNamedChildren(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* device, const char* element,
                      const std::vector<std::string>& names, int64_t keyBase) {
  for (size_t i = 0; i < names.size(); ++i) {
    tinyxml2::XMLElement* child = doc.NewElement(element);
    child->SetAttribute("num", static_cast<int>(i + 1));
    child->SetAttribute("id", static_cast<int64_t>(keyBase + static_cast<int64_t>(i)));
    child->SetAttribute("title", names[i].c_str());
    device->InsertEndChild(child);
  }
}

}  // namespace

std::vector<DemoDevice> DemoSet::DemonstrationDevices() {
  std::vector<DemoDevice> devices{MakeDevice("1001", "Demo DVR 4", "TVX-DVR4", 0, 4, 4, 1, 1),
                                  MakeDevice("1002", "Demo NVR 16", "TVX-NVR16", 31, 16, 16, 4, 2),
                                  MakeDevice("1003", "Demo Camera", "TVX-IPC1", 20, 1, 1, 1, 3),
                                  MakeDevice("1004", "Demo DVR 32", "TVX-DVR32", 0, 32, 16, 4, 4)};
  // Sound on the first channel of each: µ-law on the DVRs and the camera, A-law on the NVR.
  const uint8_t codecs[] = {static_cast<uint8_t>(devproto::FrameCodec::G711Mu),
                            static_cast<uint8_t>(devproto::FrameCodec::G711A),
                            static_cast<uint8_t>(devproto::FrameCodec::G711Mu),
                            static_cast<uint8_t>(devproto::FrameCodec::G711Mu)};
  // Between them the four report every video platform that has a page but two; the rule
  // files switch on those two ("Remote license", 33, and "dorvelinta", 37) on each.
  const char* const platforms[] = {
      "12:lufen&&13:bokta&&14:mirvano&&10:rimo&&11:gosa&&15:daki&&16:sopu&&17:nelra&&18:fiko&&19:kel&&"
      "26:palmor&&28:venatolu&&29:nelra3&&30:MeriKol",
      "31:lufen&&32:boru&&34:kiGPS&&36:mirvano2&&38:selu&&39:jova&&40:garu&&41:hopi&&42:nuvo",
      "44:lome&&45:QOR_KLB&&47:WQF&&48:fasu&&49:PEMORA&&50:MUPA&&51:SEVO&&53:NAKL",
      "20:tumo&&21:wadi&&22:rosu&&23:ruve",
  };
  devices[1].profile.netInterfaces = 2;  // a wired and a wireless interface
  for (size_t i = 0; i < devices.size(); ++i) {
    devices[i].profile.audioChannels = {0};
    devices[i].profile.functionEntries[1] = 5;  // e-mail with the health mail
    devices[i].profile.audioCodec = codecs[i];
    devices[i].profile.platformList = platforms[i];
    devices[i].profile.ruleFile =
        std::string(DeviceProfile::kDefaultRuleFile) + "Insert_Volmar=1\r\nInsert_Dorvelinta=1\r\nInsert_Panorama_Switch=1\r\nInsert_Lost_Focus=1\r\nInsert_AlmDecode=1\r\n";
    for (const char* key : {"Insert_DNS", "OSD_Enable"}) SwitchOn(devices[i].profile.ruleFile, key);
  }
  // The multi-address page and a mobile modem (the event message page) on the NVR and the
  // camera: the DVR's tree already lends the configuration control nearly all of its 32
  // extra page slots.
  for (size_t i : {size_t{1}, size_t{2}}) {
    SwitchOn(devices[i].profile.ruleFile, "Insert_PTZPoint");
    devices[i].profile.functionEntries[21] |= 0x4;
  }
  // The card capture page by the sniffer switches: card overlay on the DVR, the second
  // sniffer form on the NVR, the first on the camera.
  devices[0].profile.ruleFile += "ATM/POS=1\r\n";
  devices[1].profile.ruleFile += "Insert_Sniffer_Ex=1\r\n";
  // The GPS page where the tree has room (the first device's platform pages fill it).
  SwitchOn(devices[1].profile.ruleFile, "Insert_GPS");
  SwitchOn(devices[2].profile.ruleFile, "Insert_GPS");
  // The Wi-Fi hotspot page on the camera.
  SwitchOn(devices[2].profile.ruleFile, "Insert_ChezaiWifi");
  // The 32-channel recorder keeps its settings per channel (entry 30) and shows the pages
  // of the host switches the others leave off, the matrix spot output (entry 11, bit 1),
  // the SIP account page, and the pieces of the OEM vendor text.
  DemoDevice& big = devices[3];
  big.profile.functionEntries[30] = 1;
  big.profile.functionEntries[11] = 0x3;
  big.profile.sipAccount = true;
  big.profile.vendor = "Calvisto";
  for (const char* key : {"FUNC_Use_New_Merge_Comm", "FUNC_Show_Upnp", "Func_Show_User_State_Manage",
                          "FUNC_Show_Vehicle", "FUNC_Hide_Old_LogPage"}) {
    FunctionOn(big.profile.ruleFile, key);
  }
  return devices;
}

std::string DemoSet::TypeText(uint8_t deviceType) {
  switch (deviceType) {
    case 3:
    case 21:
    case 22:
    case 23:
    case 24:
    case 26:
      return "NVS";
    case 19:
      return "IPSD";
    case 20:
      return "IPC";
    case 29:
      return "SVR";
    case 30:
      return "SVR_BS";
    case 31:
      return "NVR";
    case 40:
      return "NVD";
    default:
      return "DVR";
  }
}

DemoSet::DemoSet(Settings settings, std::vector<DemoDevice> devices)
    : settings_(std::move(settings)), devices_(std::move(devices)) {}

DemoSet::~DemoSet() { Stop(); }

bool DemoSet::Start() {
  if (!servers_.empty()) return true;
  const uint32_t address = devproto::ParseIpv4(settings_.listenAddress);
  for (DemoDevice& d : devices_) {
    DeviceServer::Settings s;
    s.listenAddress = settings_.listenAddress;
    s.listenPort = d.port;
    s.silenceMs = settings_.silenceMs;
    s.maxLinks = settings_.maxLinks;
    s.sharedClip = settings_.sharedClip;
    s.decoderClockMs = settings_.decoderClockMs;
    s.webPort = d.webPort;  // every device serves its rule file
    if (!settings_.configFolder.empty()) {
      s.configFolder = settings_.configFolder / d.profile.deviceId;
      std::error_code error;
      std::filesystem::create_directories(s.configFolder, error);
      if (error) {
        TAVIX_LOG_ERROR("device set: cannot create " + s.configFolder.string() + ": " + error.message());
        Stop();
        return false;
      }
    }
    auto server = std::make_unique<DeviceServer>(s, d.profile);
    if (!server->Start()) {
      TAVIX_LOG_ERROR("device set: " + d.title + " cannot listen on " + settings_.listenAddress + ":" +
                      std::to_string(d.port));
      Stop();
      return false;
    }
    d.port = server->port();
    d.profile.servicePort = d.port;
    d.webPort = server->webPort();
    d.profile.httpPort = d.webPort;
    d.profile.address = address;
    // A whole network set: a search list leaves out devices with a zero mask or gateway.
    d.profile.mask = devproto::ParseIpv4("255.255.255.0");
    d.profile.gateway = (address & d.profile.mask) | devproto::ParseIpv4("0.0.0.1");
    servers_.push_back(std::move(server));
  }
  if (settings_.searchPort) {
    std::vector<DeviceProfile> profiles;
    for (const DemoDevice& d : devices_) profiles.push_back(d.profile);
    search_ = std::make_unique<LanSearchResponder>(
        LanSearchResponder::Settings{settings_.listenAddress, *settings_.searchPort}, profiles);
    if (!search_->Start()) {
      TAVIX_LOG_ERROR("device set: the LAN search responder cannot start");
      Stop();
      return false;
    }
  }
  if (settings_.registerPort != 0) {
    for (size_t i = 0; i < devices_.size(); ++i) {
      const DemoDevice& d = devices_[i];
      RegistrationClient::Settings r;
      r.serverAddress = settings_.registerAddress;
      r.serverPort = settings_.registerPort;
      auto client = std::make_unique<RegistrationClient>(r, d.profile);
      servers_[i]->AttachRegistration(*client);  // served like a direct login
      if (!client->Start()) {
        TAVIX_LOG_ERROR("device set: " + d.title + " cannot start its registration");
        Stop();
        return false;
      }
      registrations_.push_back(std::move(client));
    }
  }
  return true;
}

void DemoSet::Stop() {
  for (auto& client : registrations_) client->Stop();
  registrations_.clear();
  if (search_) search_->Stop();
  search_.reset();
  for (auto& server : servers_) server->Stop();
  servers_.clear();
}

std::string DemoSet::DeviceListXml() {
  // Passwords are sealed as the client seals them, under the program folder's key (made
  // when missing), with the device id as associated data.
  platform::SecretKey key;
  const std::string keyFile = platform::DeviceKeyFilePath(platform::ProgramFolder());
  const bool haveKey = platform::LoadOrCreateSecretKeyFile(keyFile, key);
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\""));
  tinyxml2::XMLElement* root = doc.NewElement("Organization");
  root->SetAttribute("grade", "1");
  // The highest id written (decoders, left out, keep their places in the numbering).
  size_t last = 0;
  for (size_t i = 0; i < devices_.size(); ++i) {
    if (devices_[i].profile.decodeChannels == 0) last = i + 1;
  }
  root->SetAttribute("MaxDeviceId", static_cast<int>(1000 + last));
  doc.InsertEndChild(root);
  for (size_t i = 0; i < devices_.size(); ++i) {
    const DemoDevice& d = devices_[i];
    const DeviceProfile& p = d.profile;
    if (p.decodeChannels > 0) continue;  // decoders are not devices of the device table
    const int id = static_cast<int>(1001 + i);
    const std::string type = TypeText(p.deviceType);
    tinyxml2::XMLElement* device = doc.NewElement("Device");
    device->SetAttribute("id", id);
    device->SetAttribute("title", d.title.c_str());
    device->SetAttribute("desc", kDescription);
    device->SetAttribute("UseDDNS", "0");
    device->SetAttribute("DDNSIP", "");
    device->SetAttribute("DDNSPort", 7070);
    device->SetAttribute("DDNSDevName", "");
    device->SetAttribute("ip", settings_.listenAddress.c_str());
    device->SetAttribute("port", static_cast<int>(d.port));
    device->SetAttribute("manufacturer", "Tavix");
    device->SetAttribute("type", type.c_str());
    device->SetAttribute("model", d.model.c_str());
    device->SetAttribute("user", p.user.c_str());
    std::string sealed;
    if (!p.password.empty() &&
        (!haveKey || !platform::SealText(key, p.password, std::to_string(id), sealed))) {
      TAVIX_LOG_ERROR("device set: the password of " + d.title + " cannot be sealed under " + keyFile);
      return {};
    }
    device->SetAttribute("password", sealed.c_str());
    device->SetAttribute("logintype", 0);
    device->SetAttribute("cardsn", "");
    device->SetAttribute("rights", "");
    device->SetAttribute("alertout", "0");
    device->SetAttribute("channel", static_cast<int>(p.channels));
    device->SetAttribute("multiplay", 1);
    device->SetAttribute("alarm", static_cast<int>(p.alarmInputs));
    device->SetAttribute("AlarmOutputChnlCnt", static_cast<int>(p.alarmOutputs <= 64 ? p.alarmOutputs : 0));
    DeviceServer* server = i < servers_.size() ? servers_[i].get() : nullptr;
    std::vector<std::string> channels;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    if (server != nullptr) {
      channels = server->channelNames();
      inputs = server->alarmInputNames();
      outputs = server->alarmOutputNames();
    }
    const bool camera = (type == "IPC" || type == "IPSD") && p.channels == 1;
    const int64_t base = static_cast<int64_t>(id) * 10000;
    for (size_t c = 0; c < channels.size(); ++c) {
      tinyxml2::XMLElement* child = doc.NewElement("Channel");
      child->SetAttribute("num", static_cast<int>(c + 1));
      child->SetAttribute("id", static_cast<int64_t>(base + static_cast<int64_t>(c)));
      child->SetAttribute("title", channels[c].c_str());
      child->SetAttribute("camera", camera ? "10" : "0");
      device->InsertEndChild(child);
    }
    AddNamedChildren(doc, device, "Alarm", inputs, base + 1000);
    if (p.alarmOutputs <= 64) AddNamedChildren(doc, device, "AlarmOutputChnl", outputs, base + 4000);
    root->InsertEndChild(device);
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

bool DemoSet::IsReplaceableList(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return !error;
  if (std::filesystem::file_size(path, error) == 0 && !error) return true;
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.string().c_str()) != tinyxml2::XML_SUCCESS) return false;
  for (auto* org = doc.FirstChildElement("Organization"); org != nullptr;
       org = org->NextSiblingElement("Organization")) {
    for (auto* device = org->FirstChildElement("Device"); device != nullptr;
         device = device->NextSiblingElement("Device")) {
      const char* desc = device->Attribute("desc");
      if (desc == nullptr || std::string(desc) != kDescription) return false;
    }
  }
  return true;
}

bool DemoSet::WriteDeviceList(const std::filesystem::path& path, bool overwrite) {
  for (const DemoDevice& d : devices_) {
    if (d.profile.user.size() > kMaxCredentialBytes || d.profile.password.size() > kMaxCredentialBytes) {
      TAVIX_LOG_ERROR("device set: " + d.title + ": user and password must be at most 8 bytes for the device list");
      return false;
    }
  }
  if (!overwrite && !IsReplaceableList(path)) {
    TAVIX_LOG_ERROR("device set: " + path.string() + " holds other devices; not replaced");
    return false;
  }
  const std::string text = DeviceListXml();
  if (text.empty()) return false;
  // Owner-only, also when the file exists: the list holds device passwords.
  platform::AtomicWriteOptions options;
  options.newFileMode = 0600;
  options.forceMode = true;
  if (const int error = platform::ReplaceFileAtomically(path.string(), text, options)) {
    TAVIX_LOG_ERROR("device set: cannot replace " + path.string() + ": " + std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace tavix::devsim
