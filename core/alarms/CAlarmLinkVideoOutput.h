#pragma once
// The alarm-linked video output rule ("AlarmLinkVideoOutput.xml"): the alarm-link windows
// are also shown on one display of a network video decoder (type 1) or of a decoder server
// (type 2). The rule is kept here and carried out through a host the core implements.
//
// Threads: any. The rule has its own lock, which is never held across a host call; saves
// replace the file atomically.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavix {

// What an alarm-link window shows, as the output reads it.
struct AlarmOutputWindow {
  bool showsVideo = false;
  int32_t deviceId = 0;
  int32_t channel = 0;  // 1000 and above: a multi-play picture
  int32_t streamType = 0;
};

// A camera device as the output reads it (texts as stored; passwords never logged).
struct AlarmOutputCamera {
  int32_t id = 0;  // 0: not in the device table
  std::string address;
  int32_t port = 0;
  std::string user;
  std::string password;
  int32_t loginType = 0;  // 2: reached through the local device proxy
};

struct AlarmOutputDecoder {
  int32_t id = 0;  // 0: not found
  std::string name;
  bool loggedIn = false;
  int32_t displayCount = 0;
  int32_t decodeChannelCount = 0;
  std::vector<std::string> displayNames;
};

struct AlarmOutputServer {
  int32_t id = 0;  // 0: not found
  std::string name;
  bool loggedIn = false;
  int32_t displayCount = 0;
  std::vector<std::string> displayNames;
};

// One decode channel's camera: texts of at most kDecoderFieldMax characters.
struct DecodeChannelSource {
  static constexpr size_t kDecoderFieldMax = 16;
  std::string address;
  int32_t port = 0;
  std::string user;
  std::string password;
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t enable = 1;
};

// One alarm-link window sent to a decoder server (texts of at most kServerFieldMax).
struct ServerWindowItem {
  static constexpr size_t kServerFieldMax = 31;
  std::string address;
  int32_t port = 0;
  std::string user;
  std::string password;
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t stayTime = 20;
  int32_t preset = -1;
  int32_t reserved = 0;
  int32_t windowCount = 0;
  int32_t window = 0;
};

// What the output needs of the core.
class IAlarmLinkVideoOutputHost {
 public:
  virtual ~IAlarmLinkVideoOutputHost() = default;
  // 1 when alarm video goes to the alarm video dialog.
  virtual int ExclusiveAlarmWindow() = 0;
  virtual int AlarmWindowCount() = 0;
  virtual AlarmOutputWindow AlarmWindow(int index) = 0;
  virtual AlarmOutputCamera Camera(int deviceId) = 0;
  virtual AlarmOutputDecoder Decoder(int id) = 0;
  // Stores the decode channel's camera in the decoder's record and passes the channel to
  // the decoder; 0 when both succeeded.
  virtual int SetDecodeChannel(int decoderId, int decodeChannel, const DecodeChannelSource& source) = 0;
  virtual AlarmOutputServer Server(int id) = 0;
  // Sends the items as the plan of the display; 0 or -1.
  virtual int SetServerPlan(int serverId, int display, const std::vector<ServerWindowItem>& items) = 0;
  virtual std::vector<AlarmOutputDecoder> Decoders() = 0;
  virtual std::vector<AlarmOutputServer> Servers() = 0;
  virtual void Log(const std::string& line) = 0;
};

class CAlarmLinkVideoOutput {
 public:
  static constexpr int kDecoder = 1;
  static constexpr int kDecoderServer = 2;

  CAlarmLinkVideoOutput() = default;
  virtual ~CAlarmLinkVideoOutput();
  CAlarmLinkVideoOutput(const CAlarmLinkVideoOutput&) = delete;
  CAlarmLinkVideoOutput& operator=(const CAlarmLinkVideoOutput&) = delete;

  // The core sets itself as the host once; without one nothing is sent.
  void SetHost(IAlarmLinkVideoOutputHost* host);
  // Where Refresh sends: a runner (the alarm video dialog's device-call queue) takes the
  // calls to decoders off the caller's thread; false from it drops the output. Without a
  // runner Refresh sends at once.
  using Runner = std::function<bool(std::function<void()>)>;
  void SetRunner(Runner runner);

  // Remembers the name (a leading ".\" replaced by the program folder) and loads it.
  virtual int LoadFile(const std::string& fileName);
  // Resets the rule to (-1, 0, 0), then reads it; 0 when the root element was read.
  int Load(const std::string& path);
  // To the path, or the remembered name when empty; 0 or -1.
  int Save(const std::string& path = std::string());
  // The rule, or (-1, 0, 0) when its type is below 1.
  void GetOutput(int& type, int& id, int& display);
  // -1 when the rule is unchanged; otherwise stores, saves and refreshes: 0, or -2 when
  // the rule was stored but could not be saved.
  int SetOutput(int type, int id, int display);
  // All alarm-link windows to the stored target; -1 without target or dialog. With a
  // runner the windows are read now and sent by it (0 when it took them).
  virtual int Refresh();
  // One window (or all for -1) to the given target, whatever the rule.
  int Output(int type, int id, int display, int window);
  // The windows as they are now (UI thread), for OutputWindows on another thread.
  std::vector<AlarmOutputWindow> SnapshotWindows();
  // The windows from the first, or only the first when single, to the target.
  int OutputWindows(int type, int id, int display, int firstWindow, bool single,
                    const std::vector<AlarmOutputWindow>& windows);

  void OnDecoderLogin(int id);
  void OnDecoderServerLogin(int id);
  void OnDecoderRemoved(int id);
  void OnDecoderServerRemoved(int id);

  // What the global alarm settings page offers: the decoders and the decoder servers.
  std::vector<AlarmOutputDecoder> GetDecoders();
  std::vector<AlarmOutputServer> GetServers();

  std::string FileName();

 private:
  struct Rule {
    int type = -1;
    int id = 0;
    int display = 0;
  };
  Rule CurrentRule();
  int OutputToDecoder(IAlarmLinkVideoOutputHost& host, int id, int display, int first, bool single, const std::vector<AlarmOutputWindow>& windows);
  int OutputToServer(IAlarmLinkVideoOutputHost& host, int id, int display, int first, bool single, const std::vector<AlarmOutputWindow>& windows);
  void Log(const std::string& line);

  std::mutex mutex_;  // guards the rule, the name and the host pointer
  Rule rule_;
  std::string fileName_;
  IAlarmLinkVideoOutputHost* host_ = nullptr;
  Runner runner_;
  std::mutex saveMutex_;  // one save at a time
};

}  // namespace tavix
