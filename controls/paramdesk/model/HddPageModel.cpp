/*
 * Turns the device's disk state record into what the disk page shows: table rows per disk and
 * partition, a tree of disks, the entries an operation covers, and the SMART view. The state holds
 * two blocks of partition entries, labelled "HD" (0) and "SD" (1), and a disk exists only as the
 * entries that share its number. Rows and tree nodes therefore carry entry indexes, the same kind
 * of index OperationEntries takes to find the partitions of a disk. Texts pass through the
 * caller's translation, and loops over a block stay within ValidCount.
 */
#include "controls/paramdesk/model/HddPageModel.h"

#include <algorithm>
#include <cstdio>

#include "controls/paramdesk/model/PageText.h"

namespace tavix::paramdesk::disk {

namespace {

std::string Format(const char* format, auto... values) {
  char text[160];
  // Text that does not fit is cut to 159 characters, and the result stays terminated.
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string StateKey(int state) {
  switch (state) {
    case 0: return "Sleep";
    case 1: return "Run";
    case 2: return "Error!";
    default: return "";
  }
}

std::string DamageKey(const DiskDamageRecord* damage, int diskNumber) {
  if (!damage || diskNumber < 0 || diskNumber >= static_cast<int>(sizeof damage->damageLevel)) return "-";
  switch (damage->damageLevel[diskNumber]) {
    case 0: return "Normal";
    case 1: return "Light";
    case 2: return "Middle";
    case 3: return "Serious";
    default: return "-";
  }
}

std::string KindKey(const DiskPartitionEntry& entry) { return entry.diskKind == 0 ? "(L)" : "(N)"; }

std::string TimeText(const DiskTime& a, const DiskTime& b) {
  return Format("%d-%d-%d %d:%d:%d ~ %d-%d-%d %d:%d:%d", a.year, a.month, a.day, a.hour, a.minute, a.second, b.year,
                b.month, b.day, b.hour, b.minute, b.second);
}

struct Group {
  int first = 0;
  int last = 0;
};

// Consecutive entries of one disk number.
std::vector<Group> Groups(const DiskBlock& block) {
  std::vector<Group> groups;
  const int n = ValidCount(block);
  for (int i = 0; i < n; ++i) {
    // Compares with the previous group only, so entries must be adjacent to be merged: disk
    // numbers 0, 0, 1, 0 give three groups, 0-1, 2 and 3.
    if (!groups.empty() && block.partitions[groups.back().last].diskNumber == block.partitions[i].diskNumber) {
      groups.back().last = i;
    } else {
      groups.push_back({i, i});
    }
  }
  return groups;
}

bool HasPartitions(const DiskStateRecord& state) {
  return ValidCount(state.blocks[0]) > 0 || ValidCount(state.blocks[1]) > 0;
}

void FillTail(Row& row, const Options& options, const std::string& recordTime, const std::string& damage) {
  // Must run before any cell is written, because it gives the row its cells. Column 4 holds the
  // time or, without a time column, the damage.
  row.cells.resize(static_cast<size_t>(ColumnCount(options)));
  if (options.recordTime) row.cells[4] = recordTime;
  if (options.damage) row.cells[static_cast<size_t>(DamageColumn(options))] = damage;
}

}  // namespace

std::string FormatCapacity(uint64_t mb) {
  static constexpr char kUnits[] = "KMGT";
  int unit = 1;
  uint64_t divisor = 1;
  // Stops at terabytes, so larger values keep growing in that unit. 1536 MB takes one step: the
  // divisor is 1024, the whole part 1 and the remainder 512 * 100 / 1024 = 50, giving "1.50GB"
  // padded to width.
  while (mb / divisor >= 1024 && unit < 3) {
    divisor *= 1024;
    ++unit;
  }
  // Integer arithmetic, so that the decimals are truncated exactly.
  const uint64_t whole = mb / divisor;
  const int hundredths = static_cast<int>((mb % divisor) * 100 / divisor);
  return Format("%3llu.%02d%cB", static_cast<unsigned long long>(whole), hundredths, kUnits[unit]);
}

std::string FormatPair(uint64_t freeMb, uint64_t totalMb) { return FormatCapacity(freeMb) + "/" + FormatCapacity(totalMb); }

int ValidCount(const DiskBlock& block) {
  // The minimum is taken while the count is still unsigned, so a huge value becomes
  // kDiskBlockEntries and not a negative int.
  return static_cast<int>(std::min<uint32_t>(block.partitionCount, kDiskBlockEntries));
}

int ColumnCount(const Options& options) { return 4 + (options.recordTime ? 1 : 0) + (options.damage ? 1 : 0); }
int DamageColumn(const Options& options) { return options.recordTime ? 5 : 4; }

std::vector<Row> InfoRows(const DiskStateRecord& state, const DiskRecordTimeRecord* span,
                          const DiskDamageRecord* damage, const Options& options, const Translate& tr) {
  std::vector<Row> rows;
  if (!HasPartitions(state)) return rows;
  uint64_t allFree = 0;
  uint64_t allTotal = 0;
  std::vector<Row> blocks[2];
  for (int b = 0; b < 2; ++b) {
    const DiskBlock& block = state.blocks[b];
    for (const Group& g : Groups(block)) {
      const DiskPartitionEntry& last = block.partitions[g.last];
      int highest = 0;
      bool running = false;
      uint64_t free = 0;
      uint64_t total = 0;
      for (int i = g.first; i <= g.last; ++i) {
        const DiskPartitionEntry& e = block.partitions[i];
        highest = std::max<int>(highest, e.state);
        running = running || e.state == 1;
        free += e.freeMB;
        total += e.totalMB;
      }
      allFree += free;
      allTotal += total;
      // Keeps the index of the group's first entry: OperationEntries collects a whole disk from
      // the given index onward, so a later one would leave out the earlier partitions.
      Row row{RowKind::Disk, b, last.diskNumber, g.first, {}};
      FillTail(row, options, "-", tr(DamageKey(damage, last.diskNumber)));
      row.cells[0] = "+";
      row.cells[1] = Format("%s-%d ", (tr(KindKey(last)) + tr(b == 0 ? "HD" : "SD")).c_str(), last.diskNumber + 1);
      // The highest state of the partitions speaks for the disk, except that an error beside a
      // running partition shows both. States 1 and 2 give "Error/Run", 0 and 1 give "Run"; a state
      // above 2 leaves the cell empty.
      const std::string key = highest == 2 && running ? "Error/Run" : StateKey(highest);
      row.cells[2] = key.empty() ? "" : tr(key);
      row.cells[3] = FormatPair(free, total);
      blocks[b].push_back(std::move(row));
    }
  }
  Row total{RowKind::Total, 0, -1, -1, {}};
  FillTail(total, options, span ? TimeText(span->timeFrom, span->timeTo) : "", "-");
  total.cells[1] = tr("Total");
  total.cells[2] = "-";
  total.cells[3] = FormatPair(allFree, allTotal);
  rows.push_back(std::move(total));
  // The total row is already in place; the rows of block 1 follow it, then those of block 0.
  for (int b : {1, 0}) std::move(blocks[b].begin(), blocks[b].end(), std::back_inserter(rows));
  return rows;
}

std::vector<Row> PartitionRows(const DiskStateRecord& state, int block, int diskNumber, const Options& options,
                               const Translate& tr) {
  std::vector<Row> rows;
  if (block < 0 || block > 1) return rows;
  const DiskBlock& b = state.blocks[block];
  for (int i = 0; i < ValidCount(b); ++i) {
    const DiskPartitionEntry& e = b.partitions[i];
    // Looks through the whole block, so partitions of this disk are found even when other disks'
    // entries lie between them.
    if (e.diskNumber != diskNumber) continue;
    Row row{RowKind::Partition, block, diskNumber, i, {}};
    FillTail(row, options, "-", "-");
    row.cells[1] = Format("  %s-%d", (tr(KindKey(e)) + tr("AREA")).c_str(), e.partitionNumber + 1);
    const std::string key = StateKey(e.state);
    row.cells[2] = key.empty() ? "" : tr(key);
    row.cells[3] = FormatPair(e.freeMB, e.totalMB);
    rows.push_back(std::move(row));
  }
  return rows;
}

Tree BuildTree(const DiskStateRecord& state, const Translate& tr) {
  Tree tree;
  // The tree shows one block: block 1 wins when it has entries, and block 0 appears only when
  // block 1 is empty.
  if (ValidCount(state.blocks[1]) > 0) {
    tree.block = 1;
    tree.root = tr("SD");
  } else if (ValidCount(state.blocks[0]) > 0) {
    tree.block = 0;
    tree.root = tr("HDD");
  } else {
    return tree;
  }
  const DiskBlock& block = state.blocks[tree.block];
  for (int i = 0; i < ValidCount(block); ++i) {
    const DiskPartitionEntry& e = block.partitions[i];
    const std::string text = tr(KindKey(e)) + Format("%02d", e.diskNumber + 1);
    // Disks are matched by their text, so the same number under "(L)" and "(N)" gives two nodes. A
    // disk node keeps the index of its first entry, each child its own.
    auto disk = std::find_if(tree.disks.begin(), tree.disks.end(), [&](const Node& n) { return n.text == text; });
    if (disk == tree.disks.end()) disk = tree.disks.insert(tree.disks.end(), Node{text, i, {}});
    disk->children.push_back(Node{Format("%s-%d", tr("Area").c_str(), e.partitionNumber + 1), i, {}});
  }
  return tree;
}

std::vector<uint32_t> OperationEntries(const DiskStateRecord& state, int block, int entry, bool wholeDisk) {
  std::vector<uint32_t> entries;
  if (block < 0 || block > 1) return entries;
  const DiskBlock& b = state.blocks[block];
  const int n = ValidCount(b);
  if (entry < 0 || entry >= n) return entries;
  if (!wholeDisk) return {static_cast<uint32_t>(entry)};
  // Entries before the given one are not searched. With disk numbers 0, 0, 1, 0, entry 0 gives 0,
  // 1, 3, while entry 1 gives 1, 3.
  for (int i = entry; i < n; ++i) {
    if (b.partitions[i].diskNumber == b.partitions[entry].diskNumber) entries.push_back(static_cast<uint32_t>(i));
  }
  return entries;
}

bool ManagementPossible(const HddPageRecord& record) {
  return record.protocolLevel >= 5 || (record.deviceType >= 20 && record.deviceType <= 24);
}

bool RedundantOffered(const HddPageRecord& record, bool redundantSwitch) {
  const DiskStateRecord& s = record.diskState;
  // One block must hold at least two entries by itself; a single entry in each is not enough.
  return (record.functionTable[20] & 1) != 0 && (ValidCount(s.blocks[0]) > 1 || ValidCount(s.blocks[1]) > 1) &&
         redundantSwitch;
}

bool SnapshotOffered(const HddPageRecord& record, bool snapshotSwitch) {
  // Exactly one entry in block 0 rules snapshots out; an empty block 0 does not.
  return record.snapshotCapable != 0 && snapshotSwitch && ValidCount(record.diskState.blocks[0]) != 1;
}

SmartView Smart(const SmartInfoRecord& record) {
  SmartView view;
  // Widened before adding 1, so the largest ordinal cannot overflow; ordinal 0 shows as port 1.
  view.port = std::to_string(static_cast<int64_t>(record.diskOrdinal) + 1);
  const auto text = [](const char* field, size_t width) {
    return pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(field), width);
  };
  view.model = text(record.modelText, sizeof record.modelText);
  view.serial = text(record.serialText, sizeof record.serialText);
  view.good = record.healthCode == 0;
  // A negative count gives no rows, and a large one stops at the limit.
  const int n = std::clamp<int32_t>(record.attributeCount, 0, kSmartMaxAttributes);
  for (int i = 0; i < n; ++i) {
    const SmartAttribute& a = record.attributes[i];
    view.rows.push_back({std::to_string(a.attributeId), text(a.description, sizeof a.description),
                         std::to_string(a.thresholdValue), std::to_string(a.currentValue),
                         std::to_string(a.worstValue), a.statusCode == 1 ? kPoor : kGood});
  }
  return view;
}

}  // namespace tavix::paramdesk::disk
