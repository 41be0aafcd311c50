// The picture transfer against the loopback picture server: the request text on the wire,
// one kept connection, upload framing around the inline limit, URL refusals, and the
// blocking download's temporary file that replaces the picture only on success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "net/CPicFileDownload.h"
#include "net/NetDiagnostics.h"
#include "net/PicTransfer.h"
#include "tests/support/PictureServer.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::net {
namespace pic_transfer_test {
namespace {

namespace fs = std::filesystem;
using ::tavix::test::PictureServer;

// One listener callback kept as a value. Members that a kind does not use keep their defaults, so
// a whole expected list can be compared with one equality check.
struct FileEvent {
  std::string kind;  // "data", "finished", "failed"
  // The request number the callback named. A closed connection is expected under 0, which belongs
  // to no request.
  int sequence = 0;
  int reason = 0;
  std::string data;
  bool operator==(const FileEvent&) const = default;
};

// Collects callbacks under a mutex, because a processor with its own thread calls in while the
// test reads. Each test declares the recorder before the processor, so the processor is destroyed
// first and cannot call a dead listener.
class FileRecorder : public IHTTPFileListener {
 public:
  int onFileData(int32_t user, int sequence, const char* data, int length, int) override {
    EXPECT_EQ(user, 5);
    // The copy goes by length and not by a terminating NUL, since Pattern produces zero bytes
    // inside a body.
    Add({"data", sequence, 0, std::string(data, static_cast<size_t>(length))});
    return 0;
  }
  int onFileFinished(int32_t user, int sequence) override {
    EXPECT_EQ(user, 5);
    Add({"finished", sequence, 0, {}});
    return 0;
  }
  int onFileFailed(int32_t user, int sequence, int reason) override {
    EXPECT_EQ(user, 5);
    Add({"failed", sequence, reason, {}});
    return 0;
  }
  // Waits until an outcome of the sequence arrived (a guard against a hang).
  bool WaitOutcome(int sequence) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before the first wait, so an outcome that arrived before this call
    // is found at once. After ten seconds without one the result is false and the caller's ASSERT
    // ends the test.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const FileEvent& e : events_) {
        if (e.sequence == sequence && (e.kind == "finished" || e.kind == "failed")) return true;
      }
      return false;
    });
  }
  // The body pieces of a sequence joined, and its outcome.
  std::string Body(int sequence) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string all;
    for (const FileEvent& e : events_) {
      if (e.kind == "data" && e.sequence == sequence) all += e.data;
    }
    return all;
  }
  // Leaves the data events out, because how many there are depends on how the bytes happened to
  // arrive. What remains is a copy in callback order that tests can compare exactly.
  std::vector<FileEvent> Outcomes() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<FileEvent> out;
    for (const FileEvent& e : events_) {
      if (e.kind != "data") out.push_back(e);
    }
    return out;
  }

 private:
  // The event is stored before the notification and under the same mutex, so a thread woken in
  // WaitOutcome sees it when it scans the list again.
  void Add(FileEvent e) {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back(std::move(e));
    changed_.notify_all();
  }
  // Guards events_; changed_ waits on it too.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FileEvent> events_;
};

// Builds repeatable test bytes. The i / 97 term breaks the period of 256 that i * 31 alone would
// have: byte 0 is 0, while byte 256 is (7936 + 2) & 0xff = 2. Swapped or repeated blocks therefore
// tend to show up in a comparison.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 97) & 0xff);
  return s;
}

// A port where nothing listens.
uint16_t DeadPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still 0, which asks the kernel to pick a free one; getsockname then reads
  // back which it was.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t length = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  // The socket was bound but never listened, so after the close a connection to this port finds no
  // listener.
  close(fd);
  return ntohs(addr.sin_port);
}

// Names both files and folders directly inside dir, which makes a leftover temporary file visible.
// Directory iteration has no fixed order, hence the sort before lists are compared.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PicTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This sink drops the diagnostics that the provoked failures may give. TearDown takes it out
    // again so that it does not stay set for other tests.
    net::SetNetDiagnosticSink([](const std::string&) {});
  }
  void TearDown() override { net::SetNetDiagnosticSink(nullptr); }
};

// Pins the request byte for byte: request line with the complete URL, a zero Content-Length, CSeq,
// and the empty line that ends the head.
TEST_F(PicTransferTest, TheFirstDownloadSendsExactlyFourLines) {
  PictureServer server;
  server.SetFile("/maps/a.jpg", "JPEGDATA");
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  const std::string url = server.Url("/maps/a.jpg");
  ASSERT_EQ(processor.Download(url), 1);
  // Download returns the request number without waiting for the answer, so Requests()[0] may be
  // read only once the server has seen a request.
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_EQ(server.Requests()[0].raw, "GET " + url + " HTTP/1.1\r\nContent-Length: 0\r\nCSeq: 1\r\n\r\n");
  ASSERT_TRUE(recorder.WaitOutcome(1));
  EXPECT_EQ(recorder.Body(1), "JPEGDATA");
  EXPECT_EQ(recorder.Outcomes(), (std::vector<FileEvent>{{"finished", 1, 0, {}}}));
}

TEST_F(PicTransferTest, TheSecondRequestReusesTheConnectionAndAnotherServerIsRefused) {
  PictureServer server;
  PictureServer other;
  server.SetFile("/a.jpg", "first");
  server.SetFile("/b.jpg", Pattern(30000));
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  ASSERT_EQ(processor.Download(server.Url("/a.jpg")), 1);
  // Sent without waiting for the first answer, so two requests may be under way on the same
  // connection.
  ASSERT_EQ(processor.Download(server.Url("/b.jpg")), 2);
  EXPECT_EQ(processor.Download(other.Url("/a.jpg")), kPicOtherServer);
  // Same host, different port: the server is identified by both. For port 65535 the test uses 1,
  // because 65536 would be refused as a malformed URL and the wrong result would come back.
  EXPECT_EQ(processor.Download("http://127.0.0.1:" + std::to_string(server.Port() == 65535 ? 1 : server.Port() + 1) + "/a.jpg"),
            kPicOtherServer);
  // Waiting for request 2 alone is enough to read body 1 as well, as the answers come in request
  // order over the one connection.
  ASSERT_TRUE(recorder.WaitOutcome(2));
  EXPECT_EQ(server.Connections(), 1u);
  EXPECT_EQ(other.Connections(), 0u);
  EXPECT_EQ(recorder.Body(1), "first");
  EXPECT_EQ(recorder.Body(2), Pattern(30000));
  EXPECT_EQ(server.Requests()[1].cseq, "2");
}

TEST_F(PicTransferTest, UrlsOutsideTheFormAreRefusedWithoutAConnection) {
  PictureServer server;
  const std::string port = std::to_string(server.Port());
  // Each entry breaks one rule of the form. The server's real port is used where the port is not
  // the point, so an entry wrongly accepted could really connect and would be counted below.
  const std::vector<std::string> refused = {
      "127.0.0.1:" + port + "/a.jpg",              // no "//"
      "http://127.0.0.1/a.jpg",                    // no port
      "http://127.0.0.1:" + port,                  // no "/" after the port
      "http://127.0.0.1:/a.jpg",                   // empty port
      "http://127.0.0.1:8o80/a.jpg",               // not a number
      "http://127.0.0.1:65536/a.jpg",              // above 65535
      "http://127.0.0.1:0/a.jpg",                  // no port 0
      "http://127.0.0.1:00000000080/a.jpg",        // 11 digits
      "http://localhost:" + port + "/a.jpg",       // not dotted IPv4
      "http://127.000.000.0001:" + port + "/a",    // 17 characters
      "http://127.1:" + port + "/a.jpg",           // short form
      "http://127.0.0.1:" + port + "/" + std::string(240, 'a'),  // 256 characters or more
  };
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  for (const std::string& url : refused) {
    PicUrl parsed;
    EXPECT_FALSE(ParsePicUrl(url, parsed)) << url;
    EXPECT_EQ(processor.Download(url), kPicBadUrl) << url;
    // The file does not exist either, yet the answer is kPicBadUrl: the URL has to be checked
    // before the file is opened.
    EXPECT_EQ(processor.Upload(url, "/nonexistent"), kPicBadUrl) << url;
  }
  EXPECT_EQ(server.Connections(), 0u);
  PicUrl parsed;
  // The accepted counterpart of the last refused entry. With a five-digit port the text has 17 + 5
  // + 1 + 230 = 253 characters, while 240 letters give 263.
  ASSERT_TRUE(ParsePicUrl("http://127.0.0.1:" + port + "/" + std::string(230, 'a'), parsed));
  EXPECT_EQ(parsed.host, "127.0.0.1");
  EXPECT_EQ(parsed.port, server.Port());
}

TEST_F(PicTransferTest, AFailedConnectionAnswersMinusTwo) {
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true, 2000);
  // The failure is the return value of Download itself, so connecting has to be settled inside the
  // call and not reported later through the listener.
  EXPECT_EQ(processor.Download("http://127.0.0.1:" + std::to_string(DeadPort()) + "/a.jpg"), kPicConnectFailed);
  EXPECT_FALSE(processor.IsConnected());
}

TEST_F(PicTransferTest, UploadsArriveWholeOnBothSidesOfTheInlineLimit) {
  PictureServer server;
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  const fs::path dir = ::tavix::test::MakeTempDir("upload");
  int expectedSequence = 0;
  // 8191, 8192 and 8193 step across the inline limit one byte at a time. 0 checks a request with
  // an empty body, and 300000 a body far beyond the limit.
  for (size_t size : {size_t{0}, size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{300000}}) {
    const std::string bytes = Pattern(size);
    const fs::path file = dir / ("p" + std::to_string(size) + ".jpg");
    ASSERT_TRUE(::tavix::test::WriteFile(file, bytes));
    const std::string path = "/up/" + std::to_string(size) + ".jpg";
    const int sequence = processor.Upload(server.Url(path), file.string());
    // Each upload takes exactly one number, whichever way its body is sent.
    ASSERT_EQ(sequence, ++expectedSequence) << size;
    // The wait keeps one upload under way at a time, so the last recorded request below is
    // certainly this one.
    ASSERT_TRUE(recorder.WaitOutcome(sequence)) << size;
    const ::tavix::test::PictureRequest request = server.Requests().back();
    EXPECT_EQ(request.head, "POST " + server.Url(path) + " HTTP/1.1\r\nContent-Length: " + std::to_string(size) +
                                "\r\nCSeq: " + std::to_string(sequence) + "\r\n\r\n")
        << size;
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not up to 300000 binary
    // bytes.
    EXPECT_TRUE(request.body == bytes) << size;
    EXPECT_TRUE(server.File(path) == bytes) << size;
  }
  EXPECT_EQ(server.Connections(), 1u);
}

TEST_F(PicTransferTest, UploadRefusesMissingUnreadableAndOversizedFiles) {
  PictureServer server;
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  const fs::path dir = ::tavix::test::MakeTempDir("upload");
  EXPECT_EQ(processor.Upload(server.Url("/x.jpg"), (dir / "missing.jpg").string()), kPicFileUnreadable);
  // A folder exists but cannot be read as a file, and it gets the same answer as a missing path.
  EXPECT_EQ(processor.Upload(server.Url("/x.jpg"), dir.string()), kPicFileUnreadable);
  // Larger than a Content-Length can say: a sparse file, never read.
  const fs::path huge = dir / "huge.jpg";
  const int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // 3 << 30 is 3221225472, above the 2147483647 that a signed 32-bit length can hold. Setting the
  // size without writing keeps the file sparse, and the off_t operand keeps the shift from
  // overflowing an int.
  ASSERT_EQ(ftruncate(fd, off_t{3} << 30), 0);
  close(fd);
  EXPECT_EQ(processor.Upload(server.Url("/x.jpg"), huge.string()), kPicFileShort);
  // Nothing was sent; the next request still gets number 1.
  EXPECT_EQ(processor.Download(server.Url("/x.jpg")), 1);
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_EQ(server.Requests().size(), 1u);
}

// An error answer still delivers its body: the listener receives the data first and then the
// failure, so a receiver must not take data callbacks as a sign of success.
TEST_F(PicTransferTest, AStatusOutsideTwoHundredsFailsWithReasonOneAfterItsBody) {
  PictureServer server;
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  // No file was set under this path, so the server answers with its error text.
  const int sequence = processor.Download(server.Url("/none.jpg"));
  ASSERT_EQ(sequence, 1);
  ASSERT_TRUE(recorder.WaitOutcome(1));
  EXPECT_EQ(recorder.Body(1), "no such picture");
  EXPECT_EQ(recorder.Outcomes(), (std::vector<FileEvent>{{"failed", 1, kPicFailStatus, {}}}));
}

TEST_F(PicTransferTest, AClosedConnectionIsReportedAndTheNextTransferConnectsAgain) {
  PictureServer server;
  server.SetFile("/a.jpg", "A");
  server.SetCloseAfterResponse(true);
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  ASSERT_EQ(processor.Download(server.Url("/a.jpg")), 1);
  // The close arrives as an outcome of sequence 0. Waiting for it, and not for 1, makes sure that
  // the connection is down before IsConnected is checked.
  ASSERT_TRUE(recorder.WaitOutcome(0));
  EXPECT_EQ(recorder.Outcomes(), (std::vector<FileEvent>{{"finished", 1, 0, {}}, {"failed", 0, kPicFailClosed, {}}}));
  EXPECT_FALSE(processor.IsConnected());
  // The number continues at 2: reconnecting opens a new connection but does not restart the
  // counter.
  ASSERT_EQ(processor.Download(server.Url("/a.jpg")), 2);
  ASSERT_TRUE(recorder.WaitOutcome(2));
  EXPECT_EQ(recorder.Body(2), "A");
  EXPECT_EQ(server.Connections(), 2u);
}

// With false as the third argument no thread is started, and answers are read only while the owner
// calls Poll. The callbacks then run on the test's own thread.
TEST_F(PicTransferTest, WithoutOwnThreadTheOwnerPolls) {
  PictureServer server;
  server.SetFile("/a.jpg", Pattern(70000));
  // Small writes make the 70000-byte picture arrive in many parts, at least 18 of up to 4093
  // bytes, so one Poll cannot count on a whole answer.
  server.SetSplitWrites(4093);
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, false);
  EXPECT_EQ(processor.Poll(), 1);  // not connected
  ASSERT_EQ(processor.Download(server.Url("/a.jpg")), 1);
  // Bounds the polling loop below, which would otherwise spin forever if no outcome came.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (recorder.Outcomes().empty() && std::chrono::steady_clock::now() < limit) processor.Poll();
  EXPECT_FALSE(processor.IsRunning());
  EXPECT_EQ(recorder.Outcomes(), (std::vector<FileEvent>{{"finished", 1, 0, {}}}));
  EXPECT_TRUE(recorder.Body(1) == Pattern(70000));
}

TEST_F(PicTransferTest, RequestNumbersWrapFrom65535ToOne) {
  PictureServer server;
  FileRecorder recorder;
  HTTPFileProcessor processor(5, &recorder, true);
  // The counter holds the last number given out, so the next request gets 65535 and the one after
  // it wraps to 1. 0 is skipped; it is the number a closed connection is reported under.
  processor.SetRequestCounter(65534);
  EXPECT_EQ(processor.Download(server.Url("/a.jpg")), 65535);
  EXPECT_EQ(processor.Download(server.Url("/a.jpg")), 1);
  ASSERT_TRUE(server.WaitForRequests(2));
  EXPECT_EQ(server.Requests()[0].cseq, "65535");
  EXPECT_EQ(server.Requests()[1].cseq, "1");
}

// The blocking download.

struct DownloadCase {
  const char* name;
  // Selects what goes wrong, or does not, for the row. The loop below turns it into server
  // settings or a different URL.
  enum { Serve, NotFound, Stall, CloseAfter, Split, DeadServer, BadUrl } server;
  int expected;
};

// Runs each row twice, into an empty folder and over an older picture, because a failure must
// leave either state exactly as it was.
TEST_F(PicTransferTest, ADownloadReplacesThePictureOnlyWhenItArrivedWhole) {
  const std::string picture = Pattern(100000);
  const std::vector<DownloadCase> cases = {
      {"served", DownloadCase::Serve, kDownloadOk},
      {"in small pieces", DownloadCase::Split, kDownloadOk},
      {"closed after the response", DownloadCase::CloseAfter, kDownloadOk},
      {"404", DownloadCase::NotFound, kDownloadFailed},
      {"stalled", DownloadCase::Stall, kDownloadTimedOut},
      {"no server", DownloadCase::DeadServer, kDownloadNotStarted},
      {"bad URL", DownloadCase::BadUrl, kDownloadNotStarted},
  };
  for (const DownloadCase& c : cases) {
    for (bool older : {false, true}) {
      PictureServer server;
      server.SetFile("/maps/p.jpg", picture);
      server.SetStall(c.server == DownloadCase::Stall);
      server.SetCloseAfterResponse(c.server == DownloadCase::CloseAfter);
      // 100000 bytes in writes of at most 7001 take at least 15 parts, so the file has to be put
      // together from several pieces.
      if (c.server == DownloadCase::Split) server.SetSplitWrites(7001);
      std::string url = server.Url(c.server == DownloadCase::NotFound ? "/maps/none.jpg" : "/maps/p.jpg");
      if (c.server == DownloadCase::DeadServer) url = "http://127.0.0.1:" + std::to_string(DeadPort()) + "/maps/p.jpg";
      if (c.server == DownloadCase::BadUrl) url = "http://127.0.0.1/maps/p.jpg";
      const fs::path dir = ::tavix::test::MakeTempDir("download");
      const fs::path local = dir / "p.jpg";
      if (older) {
        ASSERT_TRUE(::tavix::test::WriteFile(local, "older picture"));
      }
      int result = 0;
      {
        // The first argument is the time allowed for the download; 200 keeps the stalled row
        // short. The inner scope destroys the object before the folder is examined, so what is
        // checked is the final state.
        CPicFileDownload download(200, 2000);
        result = download.Download(url, local.string());
        // Whatever the result, no temporary file may still be on record once the call returns.
        EXPECT_TRUE(download.TemporaryPath().empty()) << c.name;
      }
      EXPECT_EQ(result, c.expected) << c.name << (older ? " over an older file" : "");
      if (c.expected == kDownloadOk) {
        EXPECT_TRUE(::tavix::test::ReadFile(local) == picture) << c.name;
        // The picture must be the only entry: the temporary file became it and did not stay beside
        // it.
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"p.jpg"}) << c.name;
      } else if (older) {
        EXPECT_EQ(::tavix::test::ReadFile(local), "older picture") << c.name;
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"p.jpg"}) << c.name;
      } else {
        EXPECT_TRUE(Entries(dir).empty()) << c.name;
      }
    }
  }
}

TEST_F(PicTransferTest, AfterATimeOutTheObjectStartsNoFurtherDownload) {
  PictureServer server;
  server.SetFile("/a.jpg", "A");
  server.SetStall(true);
  const fs::path dir = ::tavix::test::MakeTempDir("download");
  CPicFileDownload download(100, 2000);
  EXPECT_EQ(download.Download(server.Url("/a.jpg"), (dir / "a.jpg").string()), kDownloadTimedOut);
  // The server would answer now, so the refusal that follows comes from the object's own state
  // after the time-out. The single recorded request confirms that the second call sent nothing.
  server.SetStall(false);
  EXPECT_EQ(download.Download(server.Url("/a.jpg"), (dir / "a.jpg").string()), kDownloadNotStarted);
  EXPECT_TRUE(Entries(dir).empty());
  EXPECT_EQ(server.Requests().size(), 1u);
}

// A success leaves the object usable, unlike a time-out. Both pictures travel over the kept
// connection, and the second request carries number 2.
TEST_F(PicTransferTest, OneObjectDownloadsTwiceOverOneConnection) {
  PictureServer server;
  server.SetFile("/a.jpg", "first picture");
  server.SetFile("/b.jpg", "second picture");
  const fs::path dir = ::tavix::test::MakeTempDir("download");
  CPicFileDownload download(5000, 2000);
  EXPECT_EQ(download.Download(server.Url("/a.jpg"), (dir / "a.jpg").string()), kDownloadOk);
  EXPECT_EQ(download.Download(server.Url("/b.jpg"), (dir / "b.jpg").string()), kDownloadOk);
  EXPECT_EQ(::tavix::test::ReadFile(dir / "a.jpg"), "first picture");
  EXPECT_EQ(::tavix::test::ReadFile(dir / "b.jpg"), "second picture");
  EXPECT_EQ(server.Connections(), 1u);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].cseq, "2");
}

TEST_F(PicTransferTest, ALocalFileThatCannotBeMadeAnswersMinusOneWithoutARequest) {
  PictureServer server;
  server.SetFile("/a.jpg", "A");
  CPicFileDownload download(5000, 2000);
  const fs::path dir = ::tavix::test::MakeTempDir("download");
  // The parent folders are missing, so the temporary file cannot be created. That has to be found
  // out before anything is sent, as the request count shows.
  EXPECT_EQ(download.Download(server.Url("/a.jpg"), (dir / "no" / "such" / "a.jpg").string()), kDownloadFailed);
  EXPECT_EQ(server.Requests().size(), 0u);
  // A folder in the way: the picture cannot replace it; nothing is left behind.
  fs::create_directory(dir / "taken.jpg");
  // Here the temporary file can be made, and the failure comes only at the final replacement. The
  // folder must survive and the temporary file must be gone.
  EXPECT_EQ(download.Download(server.Url("/a.jpg"), (dir / "taken.jpg").string()), kDownloadFailed);
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"taken.jpg"});
}

}  // namespace
}  // namespace pic_transfer_test
}  // namespace tavix::net

namespace tavix::net {
namespace pic_transfer_test {
namespace {

using ::tavix::test::PictureRequest;

// Encodes body as HTTP chunks with hexadecimal sizes. 30000 bytes in pieces of 4000 give seven
// chunks marked fa0 and a last one of 2000 marked 7d0. The extension after each size and the
// trailer after the zero chunk are legal, and a reader must keep them out of the picture.
std::string Chunked(const std::string& body, size_t piece) {
  std::string out;
  for (size_t at = 0; at < body.size(); at += piece) {
    const std::string part = body.substr(at, piece);
    char size[16];
    std::snprintf(size, sizeof(size), "%zx", part.size());
    out += std::string(size) + ";ext=1\r\n" + part + "\r\n";
  }
  return out + "0\r\nX-Trailer: t\r\n\r\n";
}

// Adds up the regular files directly in dir, the temporary one included; other entries count as 0.
uintmax_t FolderBytes(const fs::path& dir) {
  uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir)) total += e.is_regular_file() ? e.file_size() : 0;
  return total;
}

struct LyingCase {
  const char* name;
  // Builds the complete raw answer from the received request, so that a row can echo its CSeq or
  // deliberately give another.
  std::function<std::string(const PictureRequest&)> answer;
  bool closeAfter;
  int expected;
  std::string picture;  // what the file holds afterwards when the download succeeds
};

// Answers without a length, chunked, for another request, empty or malformed: the picture is
// replaced only by a whole, non-empty answer to its own request.
TEST_F(PicTransferTest, AnswersThatLieNeverReplaceTheGoodPicture) {
  const std::string picture = Pattern(30000);
  // Closes the head with an empty line. Every field passed in must therefore bring its own line
  // end, and an empty string means no further fields.
  const auto head = [](const PictureRequest& r, const std::string& fields) {
    return "HTTP/1.1 200 OK\r\nCSeq: " + r.cseq + "\r\n" + fields + "\r\n";
  };
  const std::vector<LyingCase> cases = {
      {"no length, ended by the close", [&](const PictureRequest& r) { return head(r, "") + picture; }, true, kDownloadOk, picture},
      {"no length, never ended", [&](const PictureRequest& r) { return head(r, "") + picture; }, false, kDownloadTimedOut, {}},
      {"chunked", [&](const PictureRequest& r) { return head(r, "Transfer-Encoding: chunked\r\n") + Chunked(picture, 4000); },
       false, kDownloadOk, picture},
      {"chunked with a bad size line",
       [&](const PictureRequest& r) { return head(r, "Transfer-Encoding: chunked\r\n") + "zz\r\nWRONG!\r\n0\r\n\r\n"; }, false,
       kDownloadFailed, {}},
      {"chunked and a length",
       [&](const PictureRequest& r) {
         // The two framings contradict each other: 11 is exactly the length of "6\r\nWRONG!\r\n",
         // so a reader going by the length would store chunk marks as picture bytes. Such an
         // answer must be refused.
         return head(r, "Transfer-Encoding: chunked\r\nContent-Length: 11\r\n") + "6\r\nWRONG!\r\n0\r\n\r\n";
       },
       false, kDownloadFailed, {}},
      {"empty body", [&](const PictureRequest& r) { return head(r, "Content-Length: 0\r\n"); }, false, kDownloadEmpty, {}},
      {"empty chunked body", [&](const PictureRequest& r) { return head(r, "Transfer-Encoding: chunked\r\n") + "0\r\n\r\n"; },
       false, kDownloadEmpty, {}},
      {"another request's answer first",
       [&](const PictureRequest& r) {
         // The foreign answer has to be consumed by its own length, 6 bytes, and dropped; only
         // then does the reader stand at the start of the right one.
         return "HTTP/1.1 200 OK\r\nCSeq: 999\r\nContent-Length: 6\r\n\r\nWRONG!" +
                head(r, "Content-Length: " + std::to_string(picture.size()) + "\r\n") + picture;
       },
       false, kDownloadOk, picture},
      {"only another request's answer",
       [&](const PictureRequest&) { return std::string("HTTP/1.1 200 OK\r\nCSeq: 999\r\nContent-Length: 6\r\n\r\nWRONG!"); }, false,
       kDownloadTimedOut, {}},
      {"another request's failure",
       [&](const PictureRequest&) { return std::string("HTTP/1.1 404 No\r\nCSeq: 999\r\nContent-Length: 0\r\n\r\n"); }, false,
       kDownloadTimedOut, {}},
  };
  for (const LyingCase& c : cases) {
    PictureServer server;
    server.SetRawAnswer(c.answer);
    server.SetCloseAfterResponse(c.closeAfter);
    const fs::path dir = ::tavix::test::MakeTempDir("lying");
    const fs::path local = dir / "p.jpg";
    ASSERT_TRUE(::tavix::test::WriteFile(local, "good picture"));
    int result = 0;
    {
      // Rows that must time out get a short limit to keep the test quick. The others get 5000 so
      // that a slow machine does not turn their result into a time-out.
      CPicFileDownload download(c.expected == kDownloadTimedOut ? 300 : 5000, 2000);
      result = download.Download(server.Url("/maps/p.jpg"), local.string());
    }
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(::tavix::test::ReadFile(local), c.expected == kDownloadOk ? c.picture : std::string("good picture")) << c.name;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"p.jpg"}) << c.name;
  }
}

// A 2 GB announcement, and endless bodies without a length or in chunks: the download stops
// at the cap (the default one and one given by the call), writes no more than the cap to the
// folder and closes the connection, so the server stops sending soon after.
TEST_F(PicTransferTest, DownloadsStopAtTheirByteCap) {
  const std::string filler(64 * 1024, 'x');
  // 10000 is hexadecimal for 65536, the size of filler, so this piece is one valid chunk and can
  // be repeated without end.
  std::string chunk = "10000\r\n" + filler + "\r\n";
  struct Row {
    const char* name;
    std::string fields;
    std::string floodPiece;
    int64_t cap;
  };
  const std::vector<Row> rows = {
      {"2 GB announced", "Content-Length: 2000000000\r\n", filler, CPicFileDownload::kMaxPictureBytes},
      {"endless without a length", "", filler, CPicFileDownload::kMaxPictureBytes},
      {"endless chunks, a cap of 256 KiB", "Transfer-Encoding: chunked\r\n", chunk, 256 * 1024},
  };
  for (const Row& row : rows) {
    PictureServer server;
    // Lets the server offer four times the default cap, far more than any row may accept, yet
    // still finite if a download failed to stop.
    const size_t floodLimit = static_cast<size_t>(CPicFileDownload::kMaxPictureBytes) * 4;
    server.SetRawAnswer([&](const PictureRequest& r) { return "HTTP/1.1 200 OK\r\nCSeq: " + r.cseq + "\r\n" + row.fields + "\r\n"; },
                        row.floodPiece, floodLimit);
    const fs::path dir = ::tavix::test::MakeTempDir("capped");
    const fs::path local = dir / "p.jpg";
    ASSERT_TRUE(::tavix::test::WriteFile(local, "good picture"));
    {
      // The time allowed is long, so the byte cap must be what ends the download and not the
      // clock.
      CPicFileDownload download(60000, 2000);
      EXPECT_EQ(download.Download(server.Url("/p.jpg"), local.string(), row.cap), kDownloadTooLarge) << row.name;
      // The 12 extra bytes are the old "good picture", which still lies beside the temporary
      // file's share.
      EXPECT_LE(FolderBytes(dir), static_cast<uintmax_t>(row.cap) + 12) << row.name;
      // Going over the cap ends the object's use just as a time-out does.
      EXPECT_EQ(download.Download(server.Url("/p.jpg"), local.string(), row.cap), kDownloadNotStarted) << row.name;
    }
    ASSERT_TRUE(server.WaitForClosed(1)) << row.name;
    // What the sockets hold besides the cap: a few MiB at most.
    EXPECT_LT(server.FloodSent(), static_cast<size_t>(row.cap) + 32u * 1024 * 1024) << row.name;
    EXPECT_EQ(::tavix::test::ReadFile(local), "good picture") << row.name;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"p.jpg"}) << row.name;
  }
}

}  // namespace
}  // namespace pic_transfer_test
}  // namespace tavix::net
