/*
 * Recognises the kind of a recorded play file, scans it on a background thread into an index of
 * seekable positions, and answers time, frame and position queries from that index.
 * PlayFileReader::Open runs RecognizeKind, takes a quick summary for JQAV files, then starts
 * IndexThread, where BuildIndex picks the scanner for the kind and hands each entry back through a
 * callback. The scanners read through ByteSource, so they work on memory or on a file alike.
 * Index, totals, times and scan limit are shared under mutex_; Close joins the thread before that
 * state is reset.
 */
#include "libs/cardlink/internal/PlayFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>

namespace tavix::cardlink {

namespace {

// Built byte by byte, so p needs no alignment and the machine's byte order does not matter: bytes
// 01 02 00 00 give 513.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool LengthValid(int64_t length) { return length >= kMinFrameBytes && length <= kMaxFrameBytes; }

constexpr uint32_t kCodeF0 = 0x000001F0;
constexpr uint32_t kCodeF2 = 0x000001F2;
constexpr uint32_t kCodeB6 = 0x000001B6;
constexpr uint32_t kJqpt = 0x4A515054;  // "JQPT"
constexpr uint32_t kJqav = 0x4A514156;  // "JQAV"
// When fewer bytes than this remain and no frame starts at the current offset, the JQAV and PS
// scanners stop instead of searching on.
constexpr int64_t kResyncTail = 1024;

bool IsPsCode(uint32_t w) { return w >= 0x000001FA && w <= 0x000001FD; }

// Reads the fields as local time. mktime normalises values out of range, so a time without a date
// still converts: year 2000 with month 0 and day 0 becomes 30 November 1999. A result of -1 counts
// as failure and leaves out untouched.
bool ToSeconds(int year, int month, int day, int hour, int minute, int second, int64_t* out) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  const time_t s = std::mktime(&t);
  if (s == static_cast<time_t>(-1)) return false;
  *out = static_cast<int64_t>(s);
  return true;
}

}  // namespace

// ---- Header ----------------------------------------------------------------------------------

bool JqavMagic(const uint8_t* p) { return std::memcmp(p, "JQAV", 4) == 0; }

// Writes out only when magic, length and checksum all hold. p must point at a whole header.
bool ParseJqavHeader(const uint8_t* p, JqavHeader* out) {
  if (!JqavMagic(p)) return false;
  const int32_t length = static_cast<int32_t>(Le32(p + 12));
  if (!LengthValid(length)) return false;
  // Byte 23 holds the sum of bytes 0 to 22 modulo 256; a sum of 300 is stored as 44.
  uint8_t sum = 0;
  for (int i = 0; i < 23; ++i) sum = static_cast<uint8_t>(sum + p[i]);
  if (sum != p[23]) return false;
  out->type = p[4];
  out->number = Le32(p + 8);
  out->length = length;
  out->time = Le32(p + 16);
  return true;
}

void WriteJqavHeader(uint8_t* p, uint8_t type, uint32_t number, int32_t length, uint32_t time) {
  // Bytes 5 to 7 and 20 to 22 are not set below but do enter the checksum, so they must be cleared
  // first.
  std::memset(p, 0, kJqavHeaderBytes);
  std::memcpy(p, "JQAV", 4);
  p[4] = type;
  PutLe32(p + 8, number);
  PutLe32(p + 12, static_cast<uint32_t>(length));
  PutLe32(p + 16, time);
  uint8_t sum = 0;
  for (int i = 0; i < 23; ++i) sum = static_cast<uint8_t>(sum + p[i]);
  p[23] = sum;
}

// ---- Packed times ----------------------------------------------------------------------------

bool PackedTimeValid(uint32_t packed) {
  // From the low end the fields are second (6 bits), minute (6), hour (5), day (5), month (4) and
  // year (6). Day and year are not tested, and month 0 passes, so a packed value of 0 counts as
  // valid.
  const uint32_t second = packed & 63, minute = (packed >> 6) & 63, hour = (packed >> 12) & 31,
                 month = (packed >> 22) & 15;
  return month <= 12 && second <= 60 && minute <= 60 && hour <= 24;
}

JqTime PackedToRecord(uint32_t packed) {
  JqTime t{};
  if (!PackedTimeValid(packed)) return t;
  t.year = static_cast<uint16_t>(2000 + (packed >> 26));
  t.month = static_cast<uint16_t>((packed >> 22) & 15);
  t.day = static_cast<uint16_t>((packed >> 17) & 31);
  t.hour = static_cast<uint16_t>((packed >> 12) & 31);
  t.minute = static_cast<uint16_t>((packed >> 6) & 63);
  t.second = static_cast<uint16_t>(packed & 63);
  return t;
}

uint32_t PackTime(int year, int month, int day, int hour, int minute, int second) {
  // The year is kept modulo 64, with 2000 as 0: 2024 gives (124 + 28) % 64 = 24. The second modulo
  // keeps years before 1872 from turning negative.
  const uint32_t y = static_cast<uint32_t>(((year - 1900 + 28) % 64 + 64) % 64);
  return y << 26 | (static_cast<uint32_t>(month) & 15) << 22 | (static_cast<uint32_t>(day) & 31) << 17 |
         (static_cast<uint32_t>(hour) & 31) << 12 | (static_cast<uint32_t>(minute) & 63) << 6 |
         (static_cast<uint32_t>(second) & 63);
}

uint32_t RecordToPacked(const JqTime& t) { return PackTime(t.year, t.month, t.day, t.hour, t.minute, t.second); }

// Takes the packed fields as local time. On failure seconds is left as it was.
bool PackedToSeconds(uint32_t packed, int64_t* seconds) {
  if (!PackedTimeValid(packed)) return false;
  const JqTime t = PackedToRecord(packed);
  return ToSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second, seconds);
}

// Returns 0 when the C library cannot break the time down. PackedToSeconds reads local time, so it
// matches only the form made with utc false.
uint32_t SecondsToPacked(int64_t seconds, bool utc) {
  const time_t s = static_cast<time_t>(seconds);
  std::tm t{};
  if (utc ? gmtime_r(&s, &t) == nullptr : localtime_r(&s, &t) == nullptr) return 0;
  return PackTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// ---- Sources ---------------------------------------------------------------------------------

int64_t MemorySource::ReadAt(int64_t offset, uint8_t* out, int64_t count) {
  // Same contract as FileSource: -1 for bad arguments, 0 at or past the end, a short count near
  // it. With size 100, reading 50 bytes at offset 80 copies 20.
  if (offset < 0 || count < 0) return -1;
  if (offset >= static_cast<int64_t>(size_)) return 0;
  const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(size_) - offset);
  std::memcpy(out, data_ + offset, static_cast<size_t>(n));
  return n;
}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
}

bool FileSource::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  if (fseeko(file_, 0, SEEK_END) != 0) return false;
  size_ = static_cast<int64_t>(ftello(file_));
  return size_ >= 0;
}

// Each read moves the stream position, so one FileSource must not serve two threads at once;
// IndexThread opens its own.
int64_t FileSource::ReadAt(int64_t offset, uint8_t* out, int64_t count) {
  if (!file_ || offset < 0 || count < 0) return -1;
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return -1;
  const size_t n = std::fread(out, 1, static_cast<size_t>(count), file_);
  // A short count alone means the end of the file; only a set error flag makes it a failure.
  if (n < static_cast<size_t>(count) && std::ferror(file_)) return -1;
  return static_cast<int64_t>(n);
}

// ---- Recognition and summary ------------------------------------------------------------------

Recognition RecognizeKind(ByteSource& source) {
  Recognition r;
  uint8_t head[132];
  // A stream that begins at offset 128 is tried first. The read must deliver all 132 bytes, so a
  // shorter source goes on to the search below.
  if (source.ReadAt(0, head, sizeof head) == static_cast<int64_t>(sizeof head)) {
    const uint32_t w = Be32(head + 128);
    if (IsPsCode(w) || w == kCodeF0) {
      r.kind = kKindPs;
      r.startOffset = 128;
      return r;
    }
  }
  std::vector<uint8_t> buffer;
  int64_t want = std::min<int64_t>(source.Size(), 2 * 1024 * 1024);
  // Halved while memory is refused, down to 4096 bytes.
  while (want > 0) {
    try {
      buffer.resize(static_cast<size_t>(want));
      break;
    } catch (const std::bad_alloc&) {
      want = want / 2 >= 4096 ? want / 2 : 0;
    }
  }
  if (buffer.empty()) return r;
  const int64_t got = source.ReadAt(0, buffer.data(), static_cast<int64_t>(buffer.size()));
  if (got < 4) return r;
  int64_t firstF0 = -1;
  bool sawB6 = false;
  for (int64_t i = 0; i + 4 <= got; ++i) {
    const uint32_t w = Be32(buffer.data() + i);
    int kind = kKindNone;
    if (w == kJqpt) kind = kKindJqpt;
    else if (w == kJqav) kind = kKindJqav;
    else if (IsPsCode(w)) kind = kKindPs;
    else if (w == kCodeF2) kind = kKindF2;
    if (kind != kKindNone) {
      r.kind = kind;
      // An F0 block ahead of the deciding code is kept as part of the stream: F0 at 40 and F2 at
      // 300 give kind F2 with start 40.
      r.startOffset = firstF0 >= 0 ? firstF0 : i;
      return r;
    }
    if (w == kCodeF0 && firstF0 < 0) firstF0 = i;
    if (w == kCodeB6) sawB6 = true;
  }
  // B6 decides only when nothing else was found, because JQPT blocks hold the same code behind
  // their own magic.
  if (sawB6) r.kind = kKindMpeg4;
  return r;
}

// Looks for the first seek frame in the first 4 MiB and the last frame in the last 2 MiB, without
// walking what lies between. Only magic and type are compared here, not the checksum.
Summary SummarizeJqav(ByteSource& source) {
  constexpr int64_t kWindow = 4116;
  // Windows overlap by 30 bytes, so a header at the last tried position, 4085, still has its time
  // field, up to byte 4104, inside the window.
  constexpr int64_t kStep = 4086;
  Summary s;
  const int64_t size = source.Size();
  uint8_t w[kWindow];
  bool found = false;
  uint32_t firstNumber = 0;
  for (int64_t off = 0; off <= size - kWindow && off < 0x400000 && !found; off += kStep) {
    if (source.ReadAt(off, w, kWindow) != kWindow) break;
    for (int64_t p = 0; p < kStep; ++p) {
      if (JqavMagic(w + p) && w[p + 4] == kJqavSeekType) {
        firstNumber = Le32(w + p + 8);
        s.startTime = Le32(w + p + 16);
        found = true;
        break;
      }
    }
  }
  if (!found) return s;
  bool end = false;
  // Windows run backwards and each is searched from its high end, so the first hit is the last
  // frame. The lower bound on off means a file under 8233 bytes gets no window here.
  for (int64_t off = size - kWindow - 1; off >= kWindow && size - off < 0x200000 && !end; off -= kStep) {
    if (source.ReadAt(off, w, kWindow) != kWindow) break;
    for (int64_t p = kWindow - kJqavHeaderBytes; p >= 0; --p) {
      const uint8_t t = w[p + 4];
      if (JqavMagic(w + p) && (t == 0xFD || t == 0xFC || t == 0xFE)) {
        s.endTime = Le32(w + p + 16);
        // Unsigned subtraction stays right when the frame counter wraps between the two.
        s.totalFrames = Le32(w + p + 8) - firstNumber;
        end = true;
        break;
      }
    }
  }
  if (!end) s.startTime = 0;
  return s;
}

// ---- Index builders ------------------------------------------------------------------------------

namespace {

using Append = std::function<void(const IndexEntry&)>;

// Walks from frame to frame and appends an entry for each seek frame; ok needs at least one. No
// summary is set, because Open has already taken one through SummarizeJqav. scanLimit drops to the
// start of an incomplete tail.
BuildResult BuildJqav(ByteSource& src, int64_t offset, int64_t limit, const std::atomic<bool>& running,
                      const Append& append) {
  BuildResult r;
  r.scanLimit = limit;
  size_t entries = 0;
  bool haveReference = false;
  uint32_t reference = 0;
  uint8_t h[kJqavHeaderBytes];
  while (running.load()) {
    if (r.scanLimit - offset < kJqavHeaderBytes) {
      r.scanLimit = offset;
      break;
    }
    if (src.ReadAt(offset, h, kJqavHeaderBytes) != kJqavHeaderBytes) {
      r.ok = entries > 0;
      return r;
    }
    if (!JqavMagic(h)) {
      if (r.scanLimit - offset < kResyncTail) {
        r.scanLimit = offset;
        break;
      }
      ++offset;
      continue;
    }
    JqavHeader hd;
    // The magic can also occur inside a payload, so a wrong length or checksum moves the search on
    // by one byte.
    if (!ParseJqavHeader(h, &hd)) {
      ++offset;
      continue;
    }
    if (hd.type == kJqavSeekType) {
      // The first seek frame's number is the reference, whatever its value.
      if (!haveReference) {
        reference = hd.number;
        haveReference = true;
      }
      IndexEntry e;
      e.offset = offset;
      e.number = hd.number - reference;
      e.time = hd.time;
      append(e);
      ++entries;
    }
    // hd.length covers the header as well, so the sum is the offset of the next frame.
    if (offset + hd.length > r.scanLimit) {
      // A frame cut off by the end of the file: the scan ends where it starts.
      r.scanLimit = offset;
      break;
    }
    offset += hd.length;
  }
  r.ok = entries > 0;
  return r;
}

// Indexes FD and FB frames and counts the FA and FC frames between them. Counting starts at the
// first indexed frame, so the first entry has number 0 and leading FA or FC frames are left out.
BuildResult BuildPs(ByteSource& src, int64_t offset, int64_t limit, const std::atomic<bool>& running,
                    const Append& append) {
  BuildResult r;
  r.scanLimit = limit;
  uint32_t count = 0;
  bool haveEntry = false;
  IndexEntry first, last;
  uint8_t h[16];
  while (running.load()) {
    if (r.scanLimit - offset < 16) {
      r.scanLimit = offset;
      break;
    }
    if (src.ReadAt(offset, h, 16) != 16) break;
    if (!(h[0] == 0 && h[1] == 0 && h[2] == 1)) {
      if (r.scanLimit - offset < kResyncTail) {
        r.scanLimit = offset;
        break;
      }
      ++offset;
      continue;
    }
    const uint8_t type = h[3];
    // The header's size and the place of its length differ by type: 16 bytes with the length at
    // 12, 8 bytes with it at 4, or for F0 a 16-bit length at 6. An unlisted type leaves payload at
    // -1, so that the length check turns it into a one-byte step.
    int64_t payload = -1, frame = 0;
    if (type == 0xFD || type == 0xFB) {
      payload = Le32(h + 12);
      frame = 16 + payload;
    } else if (type == 0xFA || type == 0xFC) {
      payload = Le32(h + 4);
      frame = 8 + payload;
    } else if (type == 0xF1) {
      payload = Le32(h + 12);
      frame = 16 + payload;
    } else if (type == 0xF0) {
      payload = Le16(h + 6);
      frame = 8 + payload;
    }
    if (!LengthValid(payload)) {
      ++offset;
      continue;
    }
    if (type == 0xFD || type == 0xFB) {
      IndexEntry e;
      e.offset = offset;
      e.length = static_cast<uint32_t>(frame);
      e.number = count;
      e.rate = h[5];
      e.time = Le32(h + 8);
      append(e);
      if (!haveEntry) first = e;
      last = e;
      haveEntry = true;
      ++count;
    } else if ((type == 0xFA || type == 0xFC) && haveEntry) {
      ++count;
    }
    if (offset + frame > r.scanLimit) {
      r.scanLimit = offset;
      break;
    }
    offset += frame;
  }
  // The rate is a divisor below, so 0 must not get past this line.
  if (!haveEntry || last.rate == 0) return r;
  int64_t lastSeconds = 0;
  uint32_t end = last.time;
  // Time runs on for the frames counted from the last entry: 150 frames in all, the last entry at
  // 100 and rate 25 add 50 / 25 = 2 seconds. Parts of a second are dropped.
  if (PackedToSeconds(last.time, &lastSeconds)) end = SecondsToPacked(lastSeconds + (count - last.number) / last.rate, false);
  // The closing entry bounds the last real one, so that Lookup can tell a frame inside it from one
  // past the end.
  IndexEntry closing;
  closing.offset = r.scanLimit;
  closing.number = count;
  closing.time = end;
  append(closing);
  r.ok = true;
  r.haveSummary = true;
  r.summary.totalFrames = count;
  r.summary.startTime = first.time;
  r.summary.endTime = end;
  return r;
}

// Walks tagged blocks to the end of the source; limit is only passed back. An unknown tag makes ok
// false, but entries and summary gathered so far are still delivered.
BuildResult BuildJqpt(ByteSource& src, int64_t offset, int64_t limit, const std::atomic<bool>& running,
                      const Append& append) {
  BuildResult r;
  r.scanLimit = limit;
  const int64_t size = src.Size();
  uint32_t count = 0;
  bool haveEntry = false;
  IndexEntry first, last;
  uint8_t b[50];
  bool failed = false;
  while (running.load() && offset < size) {
    const int64_t got = src.ReadAt(offset, b, sizeof b);
    if (got < 12) break;
    // A short read leaves bytes of the previous block in b; clearing them keeps them out of the
    // parsing.
    std::memset(b + got, 0, sizeof b - static_cast<size_t>(got));
    if (Be32(b) == kJqpt) {
      // Tag and length field add 8 bytes to the stated length. The 64-bit sum cannot wrap, and the
      // step is never below 8.
      const int64_t block = 8 + static_cast<int64_t>(Le32(b + 4));
      if (offset + block > size) break;
      const uint32_t inner = Be32(b + 8);
      if (inner == 0x00000100) {
        IndexEntry e;
        e.offset = offset;
        e.length = static_cast<uint32_t>(block);
        e.number = count;
        for (int i = 12; i + 4 <= got; ++i) {
          const uint32_t w = Be32(b + i);
          if (w == 0x000001B3 && i + 7 <= got) {
            const uint8_t b0 = b[i + 4], b1 = b[i + 5], b2 = b[i + 6];
            e.time = PackTime(1900 - 28, 0, 0, b0 >> 4, (b0 & 7) * 8 + (b1 >> 6), (b1 & 15) * 4 + (b2 >> 7));
          } else if (w == 0x000001B2 && i + 3 + 7 < got) {
            const uint8_t rate = b[i + 3 + 7];
            // Values above 150 are not used as they are: 255 becomes 1 and the others 25, so 200
            // gives 25 while 30 stays 30.
            e.rate = rate > 150 ? (rate == 255 ? 1 : 25) : rate;
          } else if (w == kCodeB6) {
            // Picture data follows this code, so the search ends before its bytes can pass for
            // codes.
            break;
          }
        }
        append(e);
        if (!haveEntry) first = e;
        last = e;
        haveEntry = true;
        ++count;
      } else if (inner == kCodeB6) {
        if (haveEntry) ++count;
      }
      offset += block;
    } else if (Be32(b) == kCodeF0) {
      offset += 8 + static_cast<int64_t>(Le16(b + 4));
    } else {
      failed = true;
      break;
    }
  }
  if (!haveEntry) return r;
  const uint32_t rate = last.rate ? last.rate : 25;
  // The remaining time is rounded up, where BuildPs rounds down: count 76 with the last entry at
  // 50 and rate 25 gives (76 - 50 - 1) / 25 + 1 = 2 seconds to add.
  int64_t lastSeconds = 0;
  uint32_t end = last.time;
  if (PackedToSeconds(last.time, &lastSeconds))
    end = SecondsToPacked(lastSeconds + (count - last.number - 1) / rate + 1, false);
  IndexEntry closing;
  closing.offset = size;
  closing.number = count;
  closing.rate = 25;
  closing.time = end;
  append(closing);
  r.ok = !failed;
  r.haveSummary = true;
  r.summary.totalFrames = count;
  r.summary.startTime = first.time;
  r.summary.endTime = end;
  return r;
}

// Blocks have a fixed size and no frame number is read from them, so entries differ by offset and
// time alone and the summary sets no frame total.
BuildResult BuildF2(ByteSource& src, int64_t offset, int64_t limit, const std::atomic<bool>& running,
                    const Append& append) {
  BuildResult r;
  r.scanLimit = limit;
  bool haveEntry = false;
  bool failed = false;
  uint32_t firstTime = 0, lastTime = 0;
  uint8_t h[16];
  while (running.load() && offset + 16 <= limit) {
    if (src.ReadAt(offset, h, 16) != 16) break;
    const uint32_t code = Be32(h);
    if (code == kCodeF2) {
      IndexEntry e;
      e.offset = offset;
      e.length = 1024;
      // The block's time counts seconds since 1970 (UTC); it is stored as it is.
      e.time = SecondsToPacked(static_cast<int64_t>(Le32(h + 8)), true);
      append(e);
      if (!haveEntry) firstTime = e.time;
      lastTime = e.time;
      haveEntry = true;
      // 16 header bytes plus the 1024 counted in e.length.
      offset += 1040;
    } else if (code == kCodeF0) {
      offset += 16 + static_cast<int64_t>(Le16(h + 6));
    } else {
      failed = true;
      break;
    }
  }
  r.ok = haveEntry && !failed;
  if (haveEntry) {
    r.haveSummary = true;
    r.summary.startTime = firstTime;
    r.summary.endTime = lastTime;
  }
  return r;
}

}  // namespace

BuildResult BuildIndex(int kind, ByteSource& source, int64_t start, int64_t scanLimit,
                       const std::atomic<bool>& running, const std::function<void(const IndexEntry&)>& append) {
  switch (kind) {
    case kKindJqav: return BuildJqav(source, start, scanLimit, running, append);
    case kKindJqpt: return BuildJqpt(source, start, scanLimit, running, append);
    case kKindF2: return BuildF2(source, start, scanLimit, running, append);
    // This kind gets no index entries; the scan limit is handed back unchanged.
    case kKindMpeg4: {
      BuildResult r;
      r.scanLimit = scanLimit;
      return r;
    }
    default: return BuildPs(source, start, scanLimit, running, append);
  }
}

// ---- PlayFileReader ------------------------------------------------------------------------------

PlayFileReader::~PlayFileReader() { Close(); }

// Returns 0 when the path is too long, or the file cannot be opened or has 1024 bytes or fewer.
// Otherwise it returns 3, even if no kind was recognised. The index may still be growing by then;
// WaitIndexReady tells when the scan is over.
int PlayFileReader::Open(const std::string& path) {
  // The old thread must end first: path_, kind_ and startOffset_ are written below without the
  // lock, and the thread reads them.
  Close();
  if (path.size() >= 516) return 0;
  FileSource source;
  if (!source.Open(path) || source.Size() <= 1024) return 0;
  path_ = path;
  const Recognition rec = RecognizeKind(source);
  kind_ = rec.kind;
  startOffset_ = rec.startOffset;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scanLimit_ = source.Size();
    if (kind_ == kKindJqav) {
      const Summary s = SummarizeJqav(source);
      totalFrames_ = s.totalFrames;
      startTime_ = s.startTime;
      endTime_ = s.endTime;
    }
    ComputeFileTime();
  }
  running_.store(true);
  try {
    thread_ = std::thread([this] { IndexThread(); });
  } catch (...) {
    running_.store(false);
    // With no thread to set this flag, WaitIndexReady would run to its timeout.
    indexReady_.store(true);
  }
  return 3;
}

void PlayFileReader::IndexThread() {
  FileSource source;
  BuildResult result;
  int64_t limit;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    limit = scanLimit_;
  }
  if (source.Open(path_)) {
    result = BuildIndex(kind_ == kKindNone ? kKindPs : kind_, source, startOffset_, limit, running_,
                        [this](const IndexEntry& e) {
                          // Locking per entry, not for the whole scan, lets queries be answered
                          // from the part indexed so far.
                          std::lock_guard<std::mutex> lock(mutex_);
                          index_.push_back(e);
                        });
  } else {
    result.scanLimit = limit;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  scanLimit_ = result.scanLimit;
  if (result.haveSummary) {
    totalFrames_ = result.summary.totalFrames;
    startTime_ = result.summary.startTime;
    endTime_ = result.summary.endTime;
  }
  ComputeFileTime();
  // Set last and under the lock, so whoever sees the flag finds the final totals.
  indexReady_.store(true);
}

// The caller holds mutex_. 0 stands for an unknown duration: a time did not convert, or the end is
// not after the start.
void PlayFileReader::ComputeFileTime() {
  int64_t start = 0, end = 0;
  fileTime_ = 0;
  if (PackedToSeconds(startTime_, &start) && PackedToSeconds(endTime_, &end) && end > start)
    fileTime_ = static_cast<int>(std::min<int64_t>(end - start, INT32_MAX));
}

void PlayFileReader::Close() {
  running_.store(false);
  // The scanners test running_ at each step, so they stop early. The join must come before the
  // lock, because the thread needs mutex_ to finish.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  index_.clear();
  index_.shrink_to_fit();
  totalFrames_ = 0;
  repositioned_.store(false);
  indexReady_.store(false);
  currentFrame_.store(-1);
}

bool PlayFileReader::WaitIndexReady(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The flag is tested before the deadline, so ms = 0 works as a plain query. True means the scan
  // has ended, not that it found anything.
  while (!indexReady_.load()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Works from bytes, without the index: start 128, limit 1128 and fraction 0.5 give offset 628. The
// fraction is not clamped, and the offset need not fall on a frame.
void PlayFileReader::SeekToFraction(double fraction) {
  const int64_t limit = ScanLimit();
  readPosition_.store(startOffset_ + static_cast<int64_t>(static_cast<double>(limit - startOffset_) * fraction));
  repositioned_.store(true);
}

// The caller holds mutex_. With entry numbers 0, 50 and 100, value 70 gives the entry at 50. A
// value that fits no range, such as 100 or more, gives the final entry with last set.
bool PlayFileReader::Lookup(uint32_t value, IndexEntry* entry, bool* last) const {
  if (index_.empty()) return false;
  for (size_t i = 0; i + 1 < index_.size(); ++i) {
    if (index_[i].number <= value && value < index_[i + 1].number) {
      *entry = index_[i];
      *last = false;
      return true;
    }
  }
  *entry = index_.back();
  *last = true;
  return true;
}

int PlayFileReader::LocateByTime(const JqTime& time) {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t target = 0, start = 0;
  if (fileTime_ == 0 || !PackedToSeconds(startTime_, &start) ||
      !ToSeconds(time.year, time.month, time.day, time.hour, time.minute, time.second, &target))
    return JQ_ERR_ARGUMENT;
  // Treats frames as spread evenly over the duration: 1500 frames, 60 seconds and a target 20
  // seconds in give frame 500.
  const int64_t frame = static_cast<int64_t>(totalFrames_) * (target - start) / fileTime_;
  if (frame < 0 || frame > static_cast<int64_t>(totalFrames_)) return JQ_ERR_ARGUMENT;
  IndexEntry e;
  bool last = false;
  if (!Lookup(static_cast<uint32_t>(frame), &e, &last)) return JQ_ERR_ARGUMENT;
  readPosition_.store(e.offset);
  // Stored after the position, so a thread that sees the flag finds the new offset.
  repositioned_.store(true);
  return JQ_OK;
}

int PlayFileReader::LocateByFrame(uint32_t frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (frame > totalFrames_) return JQ_ERR_ARGUMENT;
  IndexEntry e;
  bool last = false;
  if (!Lookup(frame, &e, &last)) return JQ_ERR_ARGUMENT;
  readPosition_.store(e.offset);
  repositioned_.store(true);
  return JQ_OK;
}

uint32_t PlayFileReader::TotalFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return totalFrames_;
}

int PlayFileReader::FileTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fileTime_;
}

int PlayFileReader::CurrentFrameTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Close sets currentFrame_ to -1, which counts as frame 0 here. Frame 750 of 1500 in a 60-second
  // file gives 30.
  const int64_t current = std::max<int32_t>(currentFrame_.load(), 0);
  return static_cast<int>(current * fileTime_ / (totalFrames_ ? totalFrames_ : 1));
}

int PlayFileReader::PositionPercent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Frames measure progress until the position is moved; while repositioned_ is set, the byte
  // offset between start and scan limit does.
  if (!repositioned_.load()) {
    if (totalFrames_ == 0) return 0;
    const int64_t current = std::max<int32_t>(currentFrame_.load(), 0);
    return static_cast<int>(current * 100 / totalFrames_);
  }
  const int64_t span = scanLimit_ - startOffset_;
  if (scanLimit_ == 0 || span <= 0) return 0;
  return static_cast<int>((readPosition_.load() - startOffset_) * 100 / span);
}

JqTime PlayFileReader::StartTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return PackedToRecord(startTime_);
}

JqTime PlayFileReader::EndTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return PackedToRecord(endTime_);
}

JqTime PlayFileReader::CurrentTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  IndexEntry e;
  bool last = false;
  const uint32_t current = static_cast<uint32_t>(std::max<int32_t>(currentFrame_.load(), 0));
  if (!Lookup(current, &e, &last)) return JqTime{};
  // The final entry has no successor to bound it, so the file's end time is reported instead of
  // the entry's own.
  if (last) return PackedToRecord(endTime_);
  return PackedTimeValid(startTime_) && startTime_ != 0 ? PackedToRecord(e.time) : JqTime{};
}

uint32_t PlayFileReader::PlayedFrames(uint32_t rendered) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The counter passed in may restart. After 100, a value of 130 adds 30; a following 20 is lower
  // than 130, so it is taken as a fresh count and adds 20.
  playedFrames_ += rendered < lastRendered_ ? rendered : rendered - lastRendered_;
  lastRendered_ = rendered;
  return playedFrames_;
}

int64_t PlayFileReader::ScanLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scanLimit_;
}

size_t PlayFileReader::IndexSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index_.size();
}

std::vector<IndexEntry> PlayFileReader::IndexCopy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index_;
}

}  // namespace tavix::cardlink
