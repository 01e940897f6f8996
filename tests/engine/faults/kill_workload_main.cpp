// The child of the process-kill test: mounts the container file, runs the seeded workload on
// it without end and logs, one line per write(2), what is done, until its parent kills it:
//   "M"      the file system is mounted
//   "D <i>"  operation i (from 0) returned
//   "F <i>"  a Flush after operation i returned: operations 0 to i are on the container
// Any engine error ends it with its message on stderr and exit code 2.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/efilesystem.h"
#include "engine/winfile_container.h"
#include "kill_workload.h"
#include "random_workload.h"
#include "tree_model.h"

namespace {

using namespace EFS;
using namespace EFS::Testing;

void Log(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
}

int Run(const std::string& containerPath, const std::string& logPath, uint64_t seed) {
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (log < 0) return 3;
  TWinfileContainer container;
  container.Mount(IContainer::kModeReadWrite, Platform::FromUtf8(containerPath));
  TEFilesystem fs;
  fs.SetBlockManagerSettings(KillWorkloadSettings());
  fs.Init();
  try {
    fs.Mount(&container, KillPassphraseBytes(), KillPassphraseLength());
  } catch (const TEFilesystem::RecoverErr&) {
  }
  Log(log, "M");

  TRandomWorkload workload(ReadTree(fs), seed);
  std::mt19937_64 flushes(seed ^ 0x5eed);
  for (uint64_t i = 0;; ++i) {
    Apply(fs, workload.Next());
    Log(log, "D " + std::to_string(i));
    if (std::bernoulli_distribution(kKillFlushChance)(flushes)) {
      fs.Flush();
      Log(log, "F " + std::to_string(i));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <container> <log> <seed>\n", argv[0]);
    return 1;
  }
  try {
    return Run(argv[1], argv[2], std::strtoull(argv[3], nullptr, 10));
  } catch (const EFException& error) {
    std::fprintf(stderr, "%s\n", Platform::ToUtf8(error.Message).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return 2;
}
