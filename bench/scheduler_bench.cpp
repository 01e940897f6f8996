// Sequential write and read of 256 MiB of blocks through the I/O scheduler over a real container
// file, beside the limits measured in the same run: the engine's block cipher path on every core
// the process may use, and the raw unbuffered rates of the same disk, with a file opened as the container
// opens it (O_DIRECT and write-through) and moved in transfers of the scheduler's longest run.
// The disk of a shared machine changes speed from one second to the next, so the raw transfers
// and the scheduler take turns, 32 MiB at a time, and each total counts.
//
//   scheduler_bench [folder for the files, default: the program's own folder]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/bench_figures.h"
#include "bench/support/disk_probe.h"
#include "bench/support/engine_cipher_probe.h"
#include "engine/bcrypto_module.h"
#include "engine/io_scheduler.h"
#include "engine/winfile_container.h"
#include "platform/wide_string.h"

namespace {

constexpr uint16_t kBlockSize = 4096;
constexpr uint64_t kTotalBytes = uint64_t{256} << 20;
constexpr uint64_t kBlocks = kTotalBytes / kBlockSize;
constexpr uint64_t kTurnBlocks = (uint64_t{32} << 20) / kBlockSize;
constexpr size_t kRunBytes = EFS::kMaxRunBlocks * kBlockSize;
constexpr double kAim = 0.65;

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// A file of the benchmark's size, written out as the program creates a container.
std::string CreateFile(const std::string& folder, const char* name) {
  const std::string path = folder + "/" + name + "-" + std::to_string(::getpid()) + ".efs";
  const int handle = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0) Fail("create " + path);
  const std::vector<uint8_t> zeros(size_t{8} << 20);
  for (uint64_t written = 0; written < kTotalBytes; written += zeros.size()) {
    if (::write(handle, zeros.data(), zeros.size()) != static_cast<ssize_t>(zeros.size())) Fail("fill " + path);
  }
  ::fsync(handle);
  ::close(handle);
  return path;
}

// One turn of raw transfers over blocks first .. first + kTurnBlocks - 1.
double RawTurn(Bench::TRawFile& raw, uint64_t first, bool write) {
  const uint64_t offset = first * kBlockSize;
  const uint64_t bytes = kTurnBlocks * kBlockSize;
  const auto seconds = write ? raw.Write(offset, bytes) : raw.Read(offset, bytes);
  if (!seconds) Fail("raw transfer");
  return *seconds;
}

// One turn through the scheduler: every block handed over without waiting, in order, then waited for.
double SchedulerTurn(EFS::TScheduler& scheduler, std::vector<std::unique_ptr<EFS::TBlock>>& blocks, uint64_t first,
                     uint8_t operation) {
  return Bench::Timed([&] {
    for (uint64_t number = first; number < first + kTurnBlocks; ++number) {
      if (operation == EFS::ioWrite) blocks[number]->SetFlags(EFS::bfDirty);
      scheduler.Submit(*blocks[number], operation, false);
    }
    for (uint64_t number = first; number < first + kTurnBlocks; ++number) {
      blocks[number]->WaitIO();
      blocks[number]->CheckError();
    }
  });
}

void Report(const char* figure, double value, const char* cipherName, double cipher, const char* diskName,
            double disk) {
  const std::string limitName = std::string("min(") + cipherName + "," + diskName + ")";
  Bench::FigureLine({"scheduler", figure, value, "", limitName, std::min(cipher, disk)})
      .Number("aim", kAim, 2)
      .Number(cipherName, cipher)
      .Number(diskName, disk)
      .Print();
}

std::string DefaultFolder() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "." : program.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : DefaultFolder();
  const std::string containerPath = CreateFile(folder, "scheduler-bench");
  const std::string rawPath = CreateFile(folder, "scheduler-bench-raw");

  EFS::TBCryptoModule crypto;
  const uint8_t passphrase[] = "benchmark";
  crypto.SetPassphrase(passphrase, sizeof passphrase - 1);
  crypto.GenerateMasterKey(32);
  std::vector<std::unique_ptr<EFS::TBlock>> blocks;
  std::mt19937_64 random(1);
  for (uint64_t number = 0; number < kBlocks; ++number) {
    blocks.push_back(std::make_unique<EFS::TBlock>(kBlockSize, number));
    auto* bytes = blocks.back()->Buffer();
    for (size_t i = 0; i < kBlockSize; i += sizeof(uint64_t)) {
      const uint64_t word = random();
      std::copy_n(reinterpret_cast<const uint8_t*>(&word), sizeof word, bytes + i);
    }
  }

  const Bench::TEngineCipherRates cipher = Bench::EngineCipherRates();
  const double encrypt = cipher.allCores.encrypt;
  const double decrypt = cipher.allCores.decrypt;

  double seconds[2][2] = {};  // [write?][scheduler?]
  {
    EFS::TWinfileContainer container;
    container.Mount(EFS::IContainer::kModeReadWrite, Platform::FromUtf8(containerPath));
    EFS::TFastScheduler scheduler;
    scheduler.SetContainer(&container);
    scheduler.SetCryptoModule(&crypto);
    scheduler.Resume();
    Bench::TRawFile raw(rawPath, Bench::TRawOpen::Existing, kRunBytes);
    if (!raw.IsOpen()) Fail("open " + rawPath);
    for (const bool write : {true, false}) {
      for (uint64_t first = 0; first < kBlocks; first += kTurnBlocks) {
        // Each goes first every other turn, so neither always meets the disk fresh.
        const bool rawFirst = first / kTurnBlocks % 2 == 0;
        if (rawFirst) seconds[write][0] += RawTurn(raw, first, write);
        seconds[write][1] += SchedulerTurn(scheduler, blocks, first, write ? EFS::ioWrite : EFS::ioRead);
        if (!rawFirst) seconds[write][0] += RawTurn(raw, first, write);
      }
    }
    scheduler.Stop();
  }
  ::unlink(containerPath.c_str());
  ::unlink(rawPath.c_str());

  const auto rate = [](double s) { return Bench::MiBPerSecond(kTotalBytes, s); };
  Report("scheduler_write_mib_s", rate(seconds[1][1]), "engine_cipher_encrypt_all_cores_mib_s", encrypt,
         "raw_direct_write_through_mib_s", rate(seconds[1][0]));
  Report("scheduler_read_mib_s", rate(seconds[0][1]), "engine_cipher_decrypt_all_cores_mib_s", decrypt,
         "raw_direct_read_mib_s", rate(seconds[0][0]));
  return 0;
}
