#pragma once
// The engine's worker threads (the I/O scheduler and the journal writer). A thread is created
// held at a start gate and runs its body only after Resume, once the derived object is
// complete; a thread stopped without ever being resumed ends without running it. An exception
// that leaves the body is kept on the object as an EFFatalException; it never ends the
// process. A global registry lists the live thread objects.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/efexception.h"
#include "engine/eflocks.h"
#include "platform/manual_reset_event.h"

namespace EFS {

class TEFThread {
 public:
  // Raises EFException with the system's error text when no thread can be started.
  TEFThread();
  // Stops a thread still running; one never resumed ends without its body. Derived classes
  // stop their thread themselves first, while their own members still exist.
  virtual ~TEFThread();
  TEFThread(const TEFThread&) = delete;
  TEFThread& operator=(const TEFThread&) = delete;

  void Resume();
  // Asks the body to end at its next check of Terminated.
  void Terminate() { terminated_.store(true, std::memory_order_release); }
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  bool Suspended() const { return suspended_.load(std::memory_order_acquire); }
  bool Finished() const { return finished_.IsSet(); }

  // Waits until the thread has ended; with a time-out, false when the time ran out.
  void WaitFor() const { finished_.Wait(); }
  bool WaitFor(std::chrono::milliseconds timeout) const { return finished_.WaitFor(timeout); }

  // The error that ended the body, or null; null as well while the thread runs.
  const EFFatalException* FatalException() const { return Finished() ? fatal_.get() : nullptr; }

 protected:
  // The thread body.
  virtual void Execute() = 0;
  // Runs on the thread after the body, however it ended (also when it never ran), before the
  // thread counts as finished: the place to fail work that nobody will do any more.
  virtual void OnThreadEnd() {}
  // Lets the thread past its start gate without resuming it: a thread never resumed then ends
  // without running its body. A resumed thread runs its body even when terminated before it
  // started, so that a body that finishes its queued work first always gets to do so.
  void OpenStartGate() { startGate_.Set(); }
  // Terminates, opens the start gate and waits until the thread has ended.
  void StopAndWait();

 private:
  static void ThreadEntry(TEFThread* self);

  std::atomic<bool> terminated_{false};
  std::atomic<bool> suspended_{true};
  Platform::ManualResetEvent startGate_{false};
  Platform::ManualResetEvent finished_{false};
  std::unique_ptr<EFFatalException> fatal_;
  std::thread thread_;
};

// The registry of live worker threads, one for the process.
class TEFThreadMonitor {
 public:
  static TEFThreadMonitor& Instance();

  void Add(TEFThread* thread);
  // Takes out the first entry that is this thread; nothing when there is none.
  void Remove(TEFThread* thread);
  bool Contains(const TEFThread* thread);
  size_t Count();

 private:
  TEFThreadMonitor() = default;

  std::vector<TEFThread*> threads_;
  TCritSection lock_;
};

}  // namespace EFS
