#pragma once
// The disk pages without a window: capacities, the disk list's rows (a total row, disk
// rows, partition rows on request), the management tree, which partitions an operation
// reaches, which operations are offered, and the S.M.A.R.T. view. Rows carry their block,
// disk and entry, so nothing is read back from shown texts. Qt-free.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/paramdesk/model/DiskRecords.h"

namespace tavix::paramdesk::disk {

using Translate = std::function<std::string(const std::string&)>;

// "%3d.%02d%cB" of a value in MB, stepping through G and T while 1024 or more.
std::string FormatCapacity(uint64_t mb);
// "free/total".
std::string FormatPair(uint64_t freeMb, uint64_t totalMb);
// The valid entries of a block (its count, at most 256).
int ValidCount(const DiskBlock& block);

struct Options {
  bool recordTime = false;  // the recorded span column
  bool damage = false;      // the damage column
};
int ColumnCount(const Options& options);
int DamageColumn(const Options& options);

enum class RowKind { Total, Disk, Partition };
struct Row {
  RowKind kind = RowKind::Total;
  int block = 0;
  int diskNumber = -1;
  int entry = -1;  // partition rows: the entry; disk rows: the disk's first entry
  std::vector<std::string> cells;
};

// The list without its partition rows: the total row, the SD card disks, then the hard
// disks; empty when neither block has partitions. span and damage may be null.
std::vector<Row> InfoRows(const DiskStateRecord& state, const DiskRecordTimeRecord* span,
                          const DiskDamageRecord* damage, const Options& options, const Translate& tr);
// The partition rows of one disk, in entry order.
std::vector<Row> PartitionRows(const DiskStateRecord& state, int block, int diskNumber, const Options& options,
                               const Translate& tr);

// The management tree: one root (the SD cards when they have partitions, else the hard
// disks, else none), disk nodes and their partitions; item data are entry indices.
struct Node {
  std::string text;
  int entry = -1;
  std::vector<Node> children;
};
struct Tree {
  int block = -1;  // -1: no root
  std::string root;
  std::vector<Node> disks;
};
Tree BuildTree(const DiskStateRecord& state, const Translate& tr);

// The entries one operation reaches: the entry alone, or with wholeDisk every entry of
// the block from it on with the same disk number.
std::vector<uint32_t> OperationEntries(const DiskStateRecord& state, int block, int entry, bool wholeDisk);

// Disk management needs protocol level 5 or more, or a device type 20..24.
bool ManagementPossible(const HddPageRecord& record);
bool RedundantOffered(const HddPageRecord& record, bool redundantSwitch);
bool SnapshotOffered(const HddPageRecord& record, bool snapshotSwitch);

struct SmartRow {
  std::string id, description, threshold, current, worst, status;
  bool operator==(const SmartRow&) const = default;
};
struct SmartView {
  std::string port, model, serial;
  bool good = true;
  std::vector<SmartRow> rows;  // at most 30
};
inline constexpr const char* kGood = "\xE8\x89\xAF\xE5\xA5\xBD";
inline constexpr const char* kPoor = "\xE8\xBE\x83\xE5\xB7\xAE";
SmartView Smart(const SmartInfoRecord& record);

}  // namespace tavix::paramdesk::disk
