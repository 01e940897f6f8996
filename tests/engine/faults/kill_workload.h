#pragma once
// What the process-kill test and its child agree on: the passphrase, the engine's timings in
// the child, and how often the child flushes.
#include <cstdint>
#include <string_view>

#include "engine/block_manager_settings.h"

namespace EFS::Testing {

inline constexpr std::string_view kKillPassphrase = "killed workload";
inline constexpr double kKillFlushChance = 0.1;

inline const uint8_t* KillPassphraseBytes() { return reinterpret_cast<const uint8_t*>(kKillPassphrase.data()); }
inline uint16_t KillPassphraseLength() { return static_cast<uint16_t>(kKillPassphrase.size()); }

// No pause after the threads start; groups gather the commits of a few milliseconds, as they
// gather those of two seconds in the program, so that kills find groups open, handed over
// and being written.
inline TBlockManagerSettings KillWorkloadSettings() {
  TBlockManagerSettings settings;
  settings.StartPause = std::chrono::milliseconds(0);
  settings.Journal.HandOverInterval = std::chrono::milliseconds(5);
  settings.Journal.WriterWait = std::chrono::milliseconds(50);
  return settings;
}

}  // namespace EFS::Testing
