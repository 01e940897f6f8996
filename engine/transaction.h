#pragma once
// The journal's units of work: a group (TTransaction) collects the committed changes of one or
// more transactions until the journal writer lays it down as one record; a TJournalHandle holds
// the private block copies of the one transaction that is open.
#include <cstdint>
#include <vector>

#include "engine/block_cache.h"

namespace EFS {

// A run of consecutive blocks, as freed by one data stream.
struct TBlockRange {
  uint64_t First = 0;
  uint64_t Count = 0;

  bool Overlaps(uint64_t first, uint64_t count) const { return First < first + count && first < First + Count; }
};

enum TTransactionState : uint8_t {
  tsOpen = 0,
  tsHandedOver = 1,  // queued for the journal writer, or being written
};

struct TTransaction {
  uint64_t Id = 0;
  uint8_t State = tsOpen;
  // The newest version of each block the group changed, detached from the block cache.
  TBlockCache Blocks;
  // The blocks its transactions freed: none may hold other data before the group is written.
  std::vector<TBlockRange> Freed;
  // The blocks its transactions took into use: what the container holds there is of no value,
  // so their images may reach their home places before the group is written, as file data does.
  std::vector<TBlockRange> Taken;
};

struct TJournalHandle {
  // The open transaction's private copies; they reach the journal cache only at Commit.
  TBlockCache Copies;
};

}  // namespace EFS
