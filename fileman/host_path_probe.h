#pragma once
// Looks whether something is at a host path on a thread of its own, while the caller goes on with
// its own work: a look-up of a new name in a folder that other threads are creating and renaming
// files in waits for them, and a bulk extract reads the safe's file meanwhile.
//
//   THostPathProbe probe;
//   probe.Begin(target);
//   ... read the file from the safe ...
//   if (probe.Exists() && !overwrite) ...;
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

class THostPathProbe {
 public:
  THostPathProbe() = default;
  // Waits for a look-up under way.
  ~THostPathProbe();
  THostPathProbe(const THostPathProbe&) = delete;
  THostPathProbe& operator=(const THostPathProbe&) = delete;

  // Starts looking at path, as HostPathExists does; a look-up begun before and not asked for is
  // forgotten.
  void Begin(const QString& path);
  // Whether something was at the path of the last Begin when it was looked at; waits for a
  // look-up under way, makes it itself where none is yet, and raises what the look-up raised.
  // False before any Begin.
  bool Exists();

 private:
  void Loop();
  // Looks at the path of the last Begin with the lock released in between, and keeps the answer
  // unless a later Begin has made it stale.
  void Answer(std::unique_lock<std::mutex>& hold);

  std::mutex lock_;
  std::condition_variable changed_;
  std::string path_;
  uint64_t asked_ = 0;     // look-ups begun
  uint64_t taken_ = 0;     // the last look-up that the thread or the caller began to make
  uint64_t answered_ = 0;  // the last look-up whose answer is in exists_
  bool exists_ = false;
  std::exception_ptr failure_;
  bool ending_ = false;
  std::thread thread_;
};
