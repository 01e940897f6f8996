#include "engine/io_scheduler.h"

#include <cstring>
#include <limits>
#include <new>

namespace EFS {

namespace {

uint32_t FailureCode(uint8_t operation) { return operation == ioRead ? beRead : beWrite; }

// Ends the I/O of a block the thread will never transfer, leaving the failure on it.
void FailBlock(TBlock& block, uint32_t code) {
  block.SetError(code);
  block.Unpin();
  block.EndIO();
}

void FailRequest(TRequest& request) {
  const uint32_t code = FailureCode(request.Operation);
  for (TBlock* block : request.Blocks) FailBlock(*block, code);
  request.Blocks.clear();
}

bool CanJoin(const TRequest& pending, const TRequest& request) {
  return pending.Operation == request.Operation && pending.BlockSize == request.BlockSize &&
         pending.BlockCount < TScheduler::kMaxRunBlocks;
}

// Removes the index entry of number when it is this request's.
void EraseEntry(std::unordered_map<uint64_t, TRequest*>& index, uint64_t number, const TRequest& request) {
  const auto found = index.find(number);
  if (found != index.end() && found->second == &request) index.erase(found);
}

}  // namespace

TScheduler::~TScheduler() { Stop(); }

void TScheduler::Submit(TBlock& block, uint8_t operation, bool wait) {
  const uint64_t number = block.Number();
  auto request = std::make_unique<TRequest>(TRequest{operation, number, number, 1, block.Size(), {&block}});
  block.Pin();
  block.BeginIO();
  if (incoming_.Push(std::move(request))) {
    Wake();
  } else {
    FailBlock(block, FailureCode(operation));
  }
  if (wait) {
    block.WaitIO();
    block.CheckError();
  }
}

void TScheduler::Stop() {
  Terminate();
  OpenStartGate();
  do {
    Wake();
  } while (!WaitFor(kStopPoll));
}

void TScheduler::OnThreadEnd() {
  incoming_.Close();
  while (std::unique_ptr<TRequest> request = incoming_.Pop()) FailRequest(*request);
  for (TRequestList* list : {&reads_, &writes_}) {
    for (auto& listed : *list) FailRequest(*listed.second);
    list->clear();
  }
  byFirst_.clear();
  byLast_.clear();
}

TFastScheduler::~TFastScheduler() { Stop(); }

void TFastScheduler::Execute() {
  for (;;) {
    // Once terminated, the thread no longer sleeps: it drains what is left and ends.
    if (!Terminated()) wake_.WaitFor(kIdleWait);
    // Reset before merging: whatever is pushed from here on signals the event again, so no
    // submission waits for the time-out.
    wake_.Reset();
    MergeIncoming();
    if (reads_.empty() && writes_.empty()) {
      if (Terminated()) return;
      continue;
    }
    PerformListed();
  }
}

void TFastScheduler::MergeIncoming() {
  while (std::unique_ptr<TRequest> request = incoming_.Pop()) {
    if (!JoinPending(*request)) List(std::move(request));
  }
}

// Joins a one-block request to the end or the start of a pending run; false when it is listed
// on its own. A pending request that ends just before the block but cannot take it (other
// operation or size, or full) rules out a join at the start of another.
bool TFastScheduler::JoinPending(TRequest& request) {
  TBlock* block = request.Blocks.front();
  if (request.FirstBlock > 0) {
    const auto before = byLast_.find(request.FirstBlock - 1);
    if (before != byLast_.end()) {
      TRequest& pending = *before->second;
      if (!CanJoin(pending, request)) return false;
      pending.Blocks.push_back(block);
      pending.LastBlock = request.LastBlock;
      ++pending.BlockCount;
      byLast_.erase(before);
      byLast_.emplace(pending.LastBlock, &pending);
      return true;
    }
  }
  if (request.LastBlock == std::numeric_limits<uint64_t>::max()) return false;
  const auto after = byFirst_.find(request.LastBlock + 1);
  if (after == byFirst_.end()) return false;
  TRequest& pending = *after->second;
  if (!CanJoin(pending, request)) return false;
  pending.Blocks.push_front(block);
  ++pending.BlockCount;
  byFirst_.erase(after);
  MoveFirstBlock(pending, request.FirstBlock);
  byFirst_.emplace(pending.FirstBlock, &pending);
  return true;
}

void TFastScheduler::List(std::unique_ptr<TRequest> request) {
  TRequest* listed = request.get();
  byFirst_.emplace(listed->FirstBlock, listed);
  byLast_.emplace(listed->LastBlock, listed);
  TRequestList& list = listed->Operation == ioRead ? reads_ : writes_;
  // Among requests with the same first block, the later one goes behind.
  list.emplace(listed->FirstBlock, std::move(request));
}

// Keeps the list in block order when a run grows at its start.
void TFastScheduler::MoveFirstBlock(TRequest& pending, uint64_t newFirst) {
  TRequestList& list = pending.Operation == ioRead ? reads_ : writes_;
  auto [begin, end] = list.equal_range(pending.FirstBlock);
  for (auto position = begin; position != end; ++position) {
    if (position->second.get() != &pending) continue;
    auto node = list.extract(position);
    node.key() = newFirst;
    list.insert(std::move(node));
    break;
  }
  pending.FirstBlock = newFirst;
}

void TFastScheduler::Unindex(const TRequest& request) {
  EraseEntry(byFirst_, request.FirstBlock, request);
  EraseEntry(byLast_, request.LastBlock, request);
}

void TFastScheduler::PerformListed() {
  for (auto [list, perform] : {std::pair{&reads_, &TFastScheduler::PerformRead},
                               std::pair{&writes_, &TFastScheduler::PerformWrite}}) {
    while (!list->empty()) {
      const auto first = list->begin();
      TRequest& request = *first->second;
      Unindex(request);
      (this->*perform)(request);
      list->erase(first);
    }
  }
}

void TFastScheduler::PerformRead(TRequest& request) {
  const size_t size = request.BlockSize;
  uint8_t* buffer = RunBuffer(size * request.BlockCount);
  uint32_t error = beNone;
  try {
    container_->Seek(static_cast<int64_t>(request.FirstBlock * size));
    container_->Read(buffer, static_cast<uint32_t>(size * request.BlockCount));
  } catch (const IContainer::ReadErr&) {
    error = beRead;
  } catch (const IContainer::SeekErr&) {
    error = beSeek;
  }
  for (size_t offset = 0; !request.Blocks.empty(); offset += size) {
    TBlock& block = *request.Blocks.front();
    if (error != beNone) {
      block.SetError(error);
    } else {
      std::memcpy(block.Buffer(), buffer + offset, size);
      if (!block.HasFlag(bfPlain)) {
        block.SetFlags(bfEncrypted);
        crypto_->DecryptBlock(block);
      }
      block.SetFlags(bfValid);
    }
    request.Blocks.pop_front();
    block.Unpin();
    block.EndIO();
  }
}

void TFastScheduler::PerformWrite(TRequest& request) {
  const size_t size = request.BlockSize;
  uint8_t* buffer = RunBuffer(size * request.BlockCount);
  size_t offset = 0;
  for (TBlock* block : request.Blocks) {
    if (block->HasFlag(bfPlain)) {
      std::memcpy(buffer + offset, block->Buffer(), size);
    } else {
      // The ciphertext goes to a copy, so the cached block stays plain.
      TBlock ciphertext(*block);
      crypto_->EncryptBlockTo(*block, ciphertext);
      std::memcpy(buffer + offset, ciphertext.Buffer(), size);
    }
    offset += size;
  }
  uint32_t error = beNone;
  try {
    container_->Seek(static_cast<int64_t>(request.FirstBlock * size));
    container_->Write(buffer, static_cast<uint32_t>(size * request.BlockCount));
  } catch (const IContainer::WriteErr&) {
    error = beWrite;
  } catch (const IContainer::SeekErr&) {
    error = beSeek;
  }
  while (!request.Blocks.empty()) {
    TBlock& block = *request.Blocks.front();
    if (error != beNone) {
      block.SetError(error);
    } else {
      block.ClearFlags(bfDirty);
    }
    request.Blocks.pop_front();
    block.Unpin();
    block.EndIO();
  }
}

uint8_t* TFastScheduler::RunBuffer(size_t bytes) {
  if (bytes > runBufferSize_) {
    const size_t rounded = (bytes + kBlockBufferAlignment - 1) / kBlockBufferAlignment * kBlockBufferAlignment;
    runBuffer_.reset(static_cast<uint8_t*>(std::aligned_alloc(kBlockBufferAlignment, rounded)));
    runBufferSize_ = runBuffer_ ? rounded : 0;
    if (!runBuffer_) throw std::bad_alloc();
  }
  return runBuffer_.get();
}

}  // namespace EFS
