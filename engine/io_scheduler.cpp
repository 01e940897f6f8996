#include "engine/io_scheduler.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/spin_wait.h"

namespace EFS {

namespace {

uint32_t FailureCode(uint8_t operation) { return operation == ioRead ? beRead : beWrite; }

// Ends the I/O of a block the thread will never transfer, leaving the failure on it.
void FailBlock(TBlock& block, uint32_t code) {
  block.SetError(code);
  block.Unpin();
  block.EndIO();
}

bool CanJoin(const TRequest& pending, const TRequest& request) {
  return pending.Operation == request.Operation && pending.BlockSize == request.BlockSize &&
         pending.BlockCount < TScheduler::kMaxRunBlocks;
}

// Files an index entry under a new number, unless that number is taken already.
void MoveEntry(std::unordered_map<uint64_t, TRequest*>& index, std::unordered_map<uint64_t, TRequest*>::iterator entry,
               uint64_t number) {
  auto node = index.extract(entry);
  node.key() = number;
  index.insert(std::move(node));
}

// Removes the index entry of number when it is this request's.
void EraseEntry(std::unordered_map<uint64_t, TRequest*>& index, uint64_t number, const TRequest& request) {
  const auto found = index.find(number);
  if (found != index.end() && found->second == &request) index.erase(found);
}

}  // namespace

TScheduler::~TScheduler() { Stop(); }

void TScheduler::Queue(std::span<TBlock* const> run, uint8_t operation) {
  TBlock& head = *run.front();
  auto request =
      std::make_unique<TRequest>(TRequest{operation, head.Number(), head.Number() + run.size() - 1,
                                          static_cast<uint32_t>(run.size()), head.Size(), TRunBlocks(&head)});
  for (TBlock* block : run.subspan(1)) request->Blocks.push_back(block);
  for (TBlock* block : run) {
    block->Pin();
    block->BeginIO();
  }
  if (incoming_.Push(std::move(request))) return;
  for (TBlock* block : run) FailBlock(*block, FailureCode(operation));
}

// Blocks that follow each other go in as one request, which the thread lists as a run at
// once: it never finds half of it queued.
void TScheduler::Submit(std::span<TBlock* const> blocks, uint8_t operation) {
  for (size_t first = 0; first < blocks.size();) {
    size_t end = first + 1;
    while (end < blocks.size() && end - first < kMaxRunBlocks && blocks[end]->Size() == blocks[first]->Size() &&
           blocks[end]->Number() == blocks[end - 1]->Number() + 1) {
      ++end;
    }
    Queue(blocks.subspan(first, end - first), operation);
    first = end;
  }
  Wake();
}

void TScheduler::Submit(TBlock& block, uint8_t operation, bool wait) {
  TBlock* const run[] = {&block};
  Queue(run, operation);
  Wake();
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

void TScheduler::FailRequest(TRequest& request) {
  const uint32_t code = FailureCode(request.Operation);
  while (!request.Blocks.empty()) {
    TBlock& block = *request.Blocks.front();
    request.Blocks.pop_front();
    FailBlock(block, code);
  }
}

void TScheduler::EndTransfers(TRequest& request) {
  while (!request.Blocks.empty()) {
    TBlock& block = *request.Blocks.front();
    request.Blocks.pop_front();
    block.Unpin();
    block.EndIO();
  }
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

void TFastScheduler::OnThreadEnd() {
  for (TInFlight& running : inFlight_) {
    if (running.job.posted) transfers_.WaitDone(running.job);
  }
  // A write that failed when the transfer thread ended may still be encrypted into its buffer.
  workers_.reset();
  for (TInFlight& running : inFlight_) FailRequest(*running.request);
  inFlight_.clear();
  unposted_.clear();
  transfers_.Stop();
  TScheduler::OnThreadEnd();
}

void TFastScheduler::Execute() {
  if (const size_t workers = TCipherWorkers::DefaultCount(); workers > 0 && crypto_)
    workers_ = std::make_unique<TCipherWorkers>(*crypto_, workers);
  transfers_.SetOnDone([this] { Wake(); });
  transfers_.Resume();
  for (;;) {
    // Once terminated, the thread no longer sleeps: it drains what is left and ends.
    if (!Terminated() && !SpinUntil([this] { return wake_.IsSet(); })) wake_.WaitFor(kIdleWait);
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
    if (request->BlockCount > 1 || !JoinPending(*request)) List(std::move(request));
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
      MoveEntry(byLast_, before, pending.LastBlock);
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
  MoveFirstBlock(pending, request.FirstBlock);
  MoveEntry(byFirst_, after, pending.FirstBlock);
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
  for (TRequestList* list : {&reads_, &writes_}) {
    for (;;) {
      if (!list->empty()) {
        StartTransfer(*list);
      } else if ((list == &reads_ ? writes_ : reads_).empty() && incoming_.Count() > 0) {
        // A reader that reads ahead, or a cache that writes back, submits its next blocks while
        // the last ones are under way: they join the pipeline before it runs dry, unless
        // transfers of the other kind wait for their turn.
        MergeIncoming();
      } else if (!inFlight_.empty()) {
        // Every read is over before the first write starts. Writes coming in meanwhile are
        // started as they come, so that the transfer thread finds them before it moves what it
        // has: a cache that writes back hands its runs over one after the other.
        if (list == &writes_ && reads_.empty() && !OldestDoneOrIncoming()) continue;
        CompleteOldest();
      } else {
        break;
      }
    }
  }
}

// Waits until the oldest run under way is done, true, or other runs come in, false.
bool TFastScheduler::OldestDoneOrIncoming() {
  PostStarted();
  for (;;) {
    // Reset before looking: a run or a completion from here on signals the event again.
    wake_.Reset();
    if (incoming_.Count() > 0) return false;
    if (transfers_.IsDone(inFlight_.front().job)) return true;
    wake_.WaitFor(kIdleWait);
  }
}

// A run takes the bytes from the head of the ring on, or from its start when they do not fit
// before its end. A full ring frees half of itself at once: the runs started into it then queue
// up together behind the transfer under way, which moves them at once.
uint8_t* TFastScheduler::RunBuffer(const TRequest& request, size_t& ringBytes) {
  const size_t bytes = (size_t{request.BlockSize} * request.BlockCount + kBlockBufferAlignment - 1) /
                       kBlockBufferAlignment * kBlockBufferAlignment;
  const size_t wanted = std::max(kRunBufferBytes, 2 * size_t{request.BlockSize} * kMaxRunBlocks);
  if (wanted > ringSize_) {
    // Growing drops the old ring: nothing may be under way in it.
    while (!inFlight_.empty()) CompleteOldest();
    runBuffers_.Reserve(wanted);
    ringSize_ = wanted;
  }
  while (!RingFits(bytes)) {
    do CompleteOldest();
    while (ringUsed_ > ringSize_ / 2);
  }
  const size_t skipped = ringHead_ + bytes > ringSize_ ? ringSize_ - ringHead_ : 0;
  uint8_t* buffer = runBuffers_.Data() + (ringHead_ + skipped) % ringSize_;
  ringBytes = skipped + bytes;
  ringUsed_ += ringBytes;
  ringHead_ = (ringHead_ + ringBytes) % ringSize_;
  return buffer;
}

bool TFastScheduler::RingFits(size_t bytes) {
  if (inFlight_.empty()) ringHead_ = ringUsed_ = 0;
  const size_t skipped = ringHead_ + bytes > ringSize_ ? ringSize_ - ringHead_ : 0;
  return ringUsed_ + skipped + bytes <= ringSize_;
}

// Takes the list's first request under way: a write is encrypted into its run buffer first.
void TFastScheduler::StartTransfer(TRequestList& list) {
  size_t ringBytes = 0;
  uint8_t* buffer = RunBuffer(*list.begin()->second, ringBytes);
  auto node = list.extract(list.begin());
  Unindex(*node.mapped());
  TInFlight& running = inFlight_.emplace_back();
  running.request = std::move(node.mapped());
  running.ringBytes = ringBytes;
  const TRequest& request = *running.request;

  const size_t bytes = size_t{request.BlockSize} * request.BlockCount;
  const bool write = request.Operation == ioWrite;
  running.pooled = workers_ && request.BlockCount >= kPooledRunBlocks;
  if (write && !running.pooled) EncryptRun(*crypto_, request, buffer);
  running.job.container = container_;
  running.job.write = write;
  running.job.offset = static_cast<int64_t>(request.FirstBlock * request.BlockSize);
  running.job.buffer = buffer;
  running.job.bytes = static_cast<uint32_t>(bytes);
  if (running.pooled) HandToWorkers(running, buffer);
  // Reads cost nothing to start: they are posted together when the thread next waits, so that
  // the transfer thread finds them all and moves adjacent ones at once.
  if (write) {
    transfers_.Post(running.job);
  } else {
    unposted_.push_back(&running.job);
  }
}

// A write waits on the transfer thread, in its place, for its ciphertext; a read goes from the
// transfer thread to a worker. The run and its job stay in place until the job is done.
void TFastScheduler::HandToWorkers(TInFlight& running, uint8_t* buffer) {
  TRequest* request = running.request.get();
  TTransferJob* job = &running.job;
  if (request->Operation == ioWrite) {
    job->ready = false;
    workers_->Post({[request, buffer](IBlockCrypto& crypto) { EncryptRun(crypto, *request, buffer); },
                    [this, job](std::exception_ptr failure) { transfers_.MarkReady(*job, failure); }});
    return;
  }
  job->transferred = [this, request, job, buffer] {
    workers_->Post({[request, job, buffer](IBlockCrypto& crypto) { DecryptRun(crypto, *request, buffer, job->error); },
                    [this, job](std::exception_ptr failure) { transfers_.MarkDone(*job, failure); }});
  };
}

void TFastScheduler::PostStarted() {
  if (unposted_.empty()) return;
  transfers_.Post(unposted_);
  unposted_.clear();
}

// Waits for the oldest transfer and ends its blocks; an error other than a failed transfer
// leaves the thread body with the request still under way, to be failed at the thread's end.
void TFastScheduler::CompleteOldest() {
  PostStarted();
  TInFlight& running = inFlight_.front();
  transfers_.WaitDone(running.job);
  if (running.job.failure) std::rethrow_exception(running.job.failure);
  TRequest& request = *running.request;
  if (request.Operation == ioRead) {
    if (!running.pooled) DecryptRun(*crypto_, request, running.job.buffer, running.job.error);
  } else {
    for (TBlock* block : request.Blocks) {
      if (running.job.error != beNone) {
        block->SetError(running.job.error);  // the block stays dirty, to be written again
      } else {
        block->ClearFlags(bfDirty);
      }
    }
  }
  EndTransfers(request);
  ringUsed_ -= running.ringBytes;
  inFlight_.pop_front();
}

// Each block's ciphertext goes straight to its place in the run buffer, so the cached block
// stays plain; the blocks between plain ones are encrypted together.
void TFastScheduler::EncryptRun(IBlockCrypto& crypto, const TRequest& request, uint8_t* buffer) {
  std::array<const TBlock*, kMaxRunBlocks> batch;
  size_t batched = 0;
  uint8_t* batchStart = buffer;
  auto encryptBatch = [&] {
    crypto.EncryptBlocksTo(std::span(batch.data(), batched), batchStart);
    batched = 0;
  };
  for (const TBlock* block : request.Blocks) {
    if (block->HasFlag(bfPlain)) {
      encryptBatch();
      std::memcpy(buffer, block->Buffer(), request.BlockSize);
    } else {
      if (batched == 0) batchStart = buffer;
      batch[batched++] = block;
    }
    buffer += request.BlockSize;
  }
  encryptBatch();
}

// Each block's plain text comes straight out of its place in the run buffer.
void TFastScheduler::DecryptRun(IBlockCrypto& crypto, TRequest& request, uint8_t* buffer, uint32_t error) {
  for (TBlock* block : request.Blocks) {
    if (error != beNone) {
      block->SetError(error);
      continue;
    }
    if (block->HasFlag(bfPlain)) {
      std::memcpy(block->Buffer(), buffer, request.BlockSize);
    } else {
      TBlock ciphertext(*block, buffer);
      ciphertext.SetFlags(bfEncrypted);
      crypto.DecryptBlockFrom(ciphertext, *block);
    }
    buffer += request.BlockSize;
    block->SetFlags(bfValid);
  }
}

}  // namespace EFS
