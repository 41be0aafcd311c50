/*
 * Turns paged log entries into the texts that are shown or saved. Wire codes go through
 * logtext::PageCode first, and the resulting page code selects a type name or an event text.
 * ShowEntry serves the list and chooses between the two ways an entry's content can be read,
 * DetailRows splits the detail text for the dialog, and BackupBlock joins the fields for a file.
 * Nothing is kept between calls; the translator is passed in by the caller.
 */
#include "controls/paramdesk/model/PagedLogText.h"

#include <cstdio>
#include <cstring>

#include "controls/paramdesk/model/PageText.h"

namespace tavix::paramdesk::pagedlog {

namespace {

// key is the untranslated text handed to the translator, not what is shown.
struct Named {
  int32_t code;
  const char* key;
};

// Several codes share a key (768 and 775, 778 and 779, 1024 to 1026), so a shown type cannot be
// turned back into its code. Texts put together from several keys are in LogTypeName's switch.
constexpr Named kTypeNames[] = {
    {0, "Normal Reboot"},
    {1, "Device Shut Down"},
    {4, "Device Upgrade"},
    {256, "Save Config"},
    {257, "Load Config"},
    {512, "File System error"},
    {513, "Storage device Write Error"},
    {514, "Storage device Read Error"},
    {515, "Set Storage device Type"},
    {516, "Format Storage device"},
    {517, "Storage device is no space"},
    {522, "IDE None"},
    {526, "Set Storage device Info"},
    {768, "Alarm In."},
    {769, "NetAlarm In."},
    {770, "Alarm End"},
    {775, "Alarm In."},
    {776, "Network Disconnect"},
    {777, "Network Resumed"},
    {778, "CODER Error"},
    {779, "CODER Error"},
    {782, "Temperature is too high"},
    {783, "Temperature is too low"},
    {784, "Low Battery"},
    {785, "ACC OFF"},
    {928, "Infrared"},
    {930, "IP Conflict"},
    {931, "IP Resume"},
    {936, "MAC Conflict"},
    {937, "MAC Resume"},
    {1024, "r_Record"},
    {1025, "r_Record"},
    {1026, "r_Record"},
    {1280, "User Login"},
    {1281, "User Logout"},
    {1282, "Add User"},
    {1283, "Delete User"},
    {1284, "Modify User"},
    {1285, "Add Group"},
    {1286, "Delete Group"},
    {1287, "Modify Group"},
    {1288, "C_User Login"},
    {1536, "Clear Log"},
    {1537, "Search Log"},
    {1793, "Record Download"},
    {1794, "Record Playback"},
    {1795, "Record Backup"},
    {1796, "Record Backup Error"},
};

// The vendor variant's own video-loss-off key (the same as the entry texts').
constexpr const char* kOemVideoLossOff = "Video Signal Resumed";

// The format must hold exactly one conversion for a long, %ld or %lx. Results beyond 159 bytes are
// cut.
std::string Number(const char* format, long value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Replaces the first "%s" by string editing instead of printf, so no buffer limits the length; a
// format without "%s" comes back unchanged.
std::string WithName(const char* format, const std::string& name) {
  const size_t at = std::string_view(format).find("%s");
  std::string text(format);
  return at == std::string::npos ? text : text.replace(at, 2, name);
}

}  // namespace

// Looks in the table first and falls back to the switch, so a code entered in both would take the
// table's text.
std::string LogTypeName(int32_t code, bool oemVendor, const logtext::Translate& T) {
  for (const Named& n : kTypeNames) {
    if (n.code == code) return T(n.key);
  }
  // Each piece is translated on its own and then joined. The keys " On" and " Off" carry their own
  // leading blank, which has to stay part of the key for the translator to find it.
  switch (code) {
    case 518: return T("Set Storage device Type") + ": " + T("read-write");
    case 519: return T("Set Storage device Type") + ": " + T("read-only");
    case 521: return T("Set Storage device Type") + ": " + T("snapshot");
    case 520: return T("Set Storage device Type") + ":" + T("Redundancy");
    case 771: return T("Video Loss") + T(" On");
    case 773: return T("Motion Detect") + T(" On");
    case 780: return T("Camera Mask Detect") + T(" On");
    // The one code whose text depends on oemVendor: a single key for the vendor variant, two
    // joined keys otherwise.
    case 772: return oemVendor ? T(kOemVideoLossOff) : T("Video Loss") + T(" Off");
    case 774: return T("Motion Detect") + " " + T(" Off");
    case 781: return T("Camera Mask Detect") + T(" Off");
    case 929: return T("Infrared") + T(" Off");
    case 1792: return T("Record Search") + " ";
    default: return std::to_string(code);
  }
}

std::string DecodeUtf8Name(const uint8_t* bytes, size_t size) {
  // Passing the smaller of size and 12 keeps the read within a shorter source; a character that
  // crosses this end is dropped.
  return pagetext::Utf8FieldToText(bytes, std::min<size_t>(size, 12));
}

// The code decides how the item is read: data as a number, the start of context as a 32-bit
// number, or context as a user or group name. Both readings of context are prepared up front, and
// each case uses the one that fits.
std::string FormatLogItemText(const LogItem& item) {
  const int32_t code = logtext::PageCode(item.logType);
  const long D = item.data;
  int32_t V = 0;
  std::memcpy(&V, item.context, sizeof V);
  uint8_t name[12] = {};
  // Copies the whole context field, which therefore must not be larger than the 12 bytes of name;
  // a shorter one leaves zeros that end the text.
  std::memcpy(name, item.context, sizeof item.context);
  const std::string user = DecodeUtf8Name(name, sizeof name);
  switch (code) {
    case 0: return D == 0 ? "正常重启" : "异常重启";
    case 1: return "设备关闭";
    case 256: return Number("保存配置，配置类型：%ld", D);
    case 257: return Number("读取配置，配置类型：%ld", D);
    case 512: return "文件系统发生错误";
    case 513: return Number("硬盘写错误：硬盘号：%ld", D);
    case 514: return Number("硬盘读错误：硬盘号：%ld", D);
    case 515: return Number("设置硬盘类型：硬盘号：%ld", D);
    case 516: return Number("格式化硬盘：硬盘号：%ld", D);
    case 768: return Number("外部报警输入，通道号：%ld", V);
    case 770: return Number("外部报警输入，通道号：%ld", D);
    // The mask passes through uint32_t so that bit 31 is not sign-extended where long has 64 bits:
    // -1 prints as ffffffff, not as sixteen f's.
    case 1025: return Number("手动录象开，通道号掩码：%lx", static_cast<long>(static_cast<uint32_t>(V)));
    case 1026: return Number("停止录象，通道号掩码：%lx", static_cast<long>(static_cast<uint32_t>(V)));
    case 1280: return WithName("用户登录：%s", user);
    case 1281: return WithName("用户注销：%s", user);
    case 1282: return WithName("添加用户：%s", user);
    case 1283: return WithName("删除用户：%s", user);
    case 1284: return WithName("修改用户：%s", user);
    case 1285: return WithName("添加用户组：组名　%s", user);
    case 1286: return WithName("删除用户组：组名　%s", user);
    case 1287: return WithName("修改用户组：组名　%s", user);
    case 1536: return "清除日志";
    default: return {};
  }
}

std::string FormatLogTime(uint32_t packed) {
  const LogTime t = UnpackLogTime(packed);
  char text[40];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string FormatShortLogTime(uint32_t packed) {
  const LogTime t = UnpackLogTime(packed);
  char text[40];
  // Taking off 2000 turns 2025 into "25" and 2009 into "09".
  std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d", t.year - 2000, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::vector<std::pair<std::string, std::string>> DetailRows(const DetailedLogEntry& entry) {
  const std::string text = logtext::FieldText(entry.detailText, sizeof entry.detailText);
  // Texts of up to 255 bytes pass unchanged. In a longer one, a character crossing byte 255 goes
  // whole: one ASCII letter followed by 3-byte characters is cut to 1 + 84 * 3 = 253 bytes.
  const auto cut = [](std::string s) {
    if (s.size() <= 255) return s;
    return pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(s.data()), 255);
  };
  std::vector<std::pair<std::string, std::string>> rows;
  size_t from = 0;
  // Each round takes the text between from and the next line feed, then moves from past it.
  // "Time:09:08\nNote\n" gives ("Time", "09:08") and ("Note", ""): later colons stay in the value,
  // and a line without a colon has an empty one. An empty line still makes a row.
  for (size_t end = text.find('\n'); end != std::string::npos; from = end + 1, end = text.find('\n', from)) {
    const std::string line = text.substr(from, end - from);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      rows.emplace_back(cut(line), std::string());
    } else {
      rows.emplace_back(cut(line.substr(0, colon)), cut(line.substr(colon + 1)));
    }
  }
  return rows;
}

// In the text form the type comes from the entry's own logType and the event is the content as
// stored. In the item form both come from the item, and the entry's logType is not used.
Shown ShowEntry(const DetailedLogEntry& entry, bool itemForm, bool oemVendor, const logtext::Translate& T) {
  if (!itemForm) {
    return {LogTypeName(logtext::PageCode(entry.logType), oemVendor, T),
            logtext::FieldText(entry.content, sizeof entry.content)};
  }
  // Copied out instead of read through a cast pointer, so the content's alignment does not matter;
  // content must be at least as large as a LogItem.
  LogItem item{};
  std::memcpy(&item, entry.content, sizeof item);
  return {LogTypeName(logtext::PageCode(item.logType), oemVendor, T), FormatLogItemText(item)};
}

// Reads the content as text in every case, with no item form as in ShowEntry. Lines end in CR LF,
// and the detail text starts on a line of its own with its inner line breaks left as they are.
std::string BackupBlock(const std::string& serial, const DetailedLogEntry& entry, bool oemVendor,
                        const logtext::Translate& T) {
  std::string block = serial + "\r\n";
  block += T("Log Time:") + FormatLogTime(entry.time) + "\r\n";
  block += T("Event:") + logtext::FieldText(entry.content, sizeof entry.content) + "\r\n";
  block += T("Log Type:") + LogTypeName(logtext::PageCode(entry.logType), oemVendor, T) + "\r\n";
  block += T("Log User:") + logtext::FieldText(entry.userName, sizeof entry.userName) + "\r\n";
  block += T("Detail Information:") + std::string("\r\n");
  block += logtext::FieldText(entry.detailText, sizeof entry.detailText) + "\r\n";
  return block;
}

}  // namespace tavix::paramdesk::pagedlog
