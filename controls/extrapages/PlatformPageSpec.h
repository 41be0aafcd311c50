#pragma once
// A platform access page as data: its template and fields over a working record (a page
// kit PageSpec), where the record travels (command 16, the page's type as the channel), how
// many bytes are read and how a text block becomes the working record and back, its
// buttons, its lists, its entry list, its entry rules and a hook for each step a type does
// its own way.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/kit/PageSpec.h"

namespace tavix::extrapages {

class CPlatformPage;

struct PlatformPageSpec {
  ui::PageSpec page;  // template, the working record's size and its fields
  int type = 0;
  int dialogId = 0;
  std::string className;
  int32_t command = 16;

  // Bytes read (a fixed record's size; a text block's read size).
  size_t readSize = 0;
  // Text blocks: the bytes read into the working record (false: the text does not read,
  // nothing is shown and nothing may be saved) and the working record into the bytes sent
  // (the text's own length, or a zero-filled block). Fixed records: unset, the record is
  // the working record.
  std::function<bool(std::span<const uint8_t> read, ui::RecordBytes& working)> decode;
  std::function<std::vector<uint8_t>(const ui::RecordBytes& working)> encode;

  int saveId = 1;
  int refreshId = 2;
  enum class AfterSave {
    WaitAndReload,  // the 2000 ms wait with Save and Refresh disabled, then a read
    ReloadNow,
    Stay,
  };
  AfterSave afterSave = AfterSave::WaitAndReload;
  // The page's own box after a save that did not go through (after the control's own
  // message when the host refused); empty: none. Translated unless told otherwise.
  std::string saveFailedText;
  std::string saveFailedCaption;
  bool saveFailedTranslated = true;
  uint32_t saveFailedIcon = 0;

  // Lists filled by the page (their texts translated unless told otherwise).
  struct List {
    int id = 0;
    std::vector<std::string> texts;
    bool translate = true;
  };
  std::vector<List> lists;

  // Entry rules of number edits: the value clamped into the range with the page helper,
  // while typing or when the edit loses the focus.
  struct Clamp {
    int id = 0;
    uint32_t min = 0;
    uint32_t max = 0;
    bool whileTyping = false;
  };
  std::vector<Clamp> clamps;
  // Edits that take digits only.
  std::vector<int> digitsOnly;
  // Edits in password style.
  std::vector<int> passwords;

  // A list choosing the entry (channel, server) that the per-entry fields show. The fields
  // ask `current` for the entry; switching stores the shown entry into the working record
  // first (a value the fields refuse: its prompt, and the list stays).
  struct EntryList {
    int listId = 0;
    size_t capacity = 0;  // entries the record holds: never more are offered
    // Entries to offer (0 or less: the record's capacity).
    std::function<int(CPlatformPage&)> count;
    // The text of entry n (1-based).
    std::function<std::string(CPlatformPage&, int n)> label;
    bool firstAfterRead = true;  // a read shows entry 1 (else the entry shown stays)
  };
  std::shared_ptr<EntryList> entries;
  std::shared_ptr<size_t> current = std::make_shared<size_t>(0);

  // What a type does its own way.
  struct Hooks {
    std::function<void(CPlatformPage&)> init;                  // once, the controls made
    std::function<void(CPlatformPage&)> beforeRead;            // before every read
    std::function<void(CPlatformPage&, bool read)> afterRead;  // the fields shown when read
    std::function<void(CPlatformPage&)> entryShown;            // an entry shown
    // Before a save takes the controls: false sends nothing.
    std::function<bool(CPlatformPage&)> beforeSave;
    // The working record about to be sent: false sends nothing.
    std::function<bool(CPlatformPage&, ui::RecordBytes& working)> beforeSend;
    std::function<void(CPlatformPage&, int id, int code)> command;  // other notifications
  };
  Hooks hooks;
};

}  // namespace tavix::extrapages
