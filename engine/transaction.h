#pragma once
// The journal's units of work: a group (TTransaction) collects the committed changes of one or
// more transactions until the journal writer lays it down as one record; a TJournalHandle holds
// the private block copies of the one transaction that is open.
#include <cstdint>

#include "engine/block_cache.h"

namespace EFS {

enum TTransactionState : uint8_t {
  tsOpen = 0,
  tsHandedOver = 1,  // queued for the journal writer, or being written
};

struct TTransaction {
  uint64_t Id = 0;
  uint8_t State = tsOpen;
  // The newest version of each block the group changed, detached from the block cache.
  TBlockCache Blocks;
};

struct TJournalHandle {
  // The open transaction's private copies; they reach the journal cache only at Commit.
  TBlockCache Copies;
};

// A run of consecutive blocks, as freed by one data stream.
struct TBlockRange {
  uint64_t First = 0;
  uint64_t Count = 0;
};

}  // namespace EFS
