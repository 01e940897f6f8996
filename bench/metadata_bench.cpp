// A 1 GiB write through the block manager's data streams over a real container file, in 4 MiB
// pieces, each in its own transaction, the streams taken 0xFFFE blocks at a time: the growth of
// the peak resident set while it runs, beside the bound the block cache must keep (its 16 MiB
// budget well inside 100 MiB), and the write rate, to the end of the unmount, beside the limits
// measured in the same run: the engine's block cipher path on every core the process may use,
// and the disk that holds the container written through at its best transfer size and queue
// depth. The container file is written out before it is formatted, as the file of a safe in use
// is.
//
//   metadata_bench [folder for the container, default "."] [MiB to write, default 1024]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/bench_figures.h"
#include "bench/support/container_file.h"
#include "bench/support/disk_limits.h"
#include "bench/support/engine_cipher_probe.h"
#include "bench/support/peak_resident.h"
#include "engine/bcrypto_module.h"
#include "engine/block_manager.h"
#include "engine/superblock_format.h"
#include "engine/winfile_container.h"
#include "platform/wide_string.h"

namespace {

using Bench::Clock;
using Bench::kMiB;
using Bench::TAim;
constexpr char kBench[] = "metadata";
constexpr size_t kPiece = 4 * 1024 * 1024;
constexpr uint32_t kBlockSize = EFS::SuperblockFormat::kBlockSize;
constexpr double kResidentBoundMiB = 100;
// Room for the layout beside the data.
constexpr uint64_t kContainerSlack = 16 * 1024 * 1024;

// Formats the container the way the file system does, without its folders.
void Format(EFS::TBlockManager& manager, EFS::TBCryptoModule& crypto, EFS::IContainer& container) {
  const char passphrase[] = "benchmark passphrase";
  crypto.SetPassphrase(reinterpret_cast<const uint8_t*>(passphrase), sizeof passphrase - 1);
  crypto.GenerateMasterKey(EFS::SuperblockFormat::kWrappedKeySize);
  manager.InitSuperblock(kBlockSize, static_cast<uint64_t>(container.GetSize()) / kBlockSize, crypto);
  manager.CreateBitmaps();
  manager.BeginTransaction();
  manager.AllocateLayout();
  manager.SetContainer(&container);
  manager.SetCryptoModule(&crypto);
  manager.StartThreads();
  manager.Superblock().SetMounted(true);
  manager.WriteSuperblock();
  manager.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  const uint64_t bytes = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) * 1024 * 1024;
  const std::string path = folder + "/metadata_bench.efs";

  const double encrypt = Bench::EngineCipherRates().allCores.encrypt;
  const double rawWrite = Bench::MeasureDiskLimits(folder + "/metadata_bench_disk.tmp").writeMiBs;
  if (!Bench::MakeContainerFile(path, bytes + kContainerSlack, Bench::TContainerSpace::Written)) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return 1;
  }
  int status = 0;
  {
    EFS::TWinfileContainer container;
    container.Mount(EFS::IContainer::kModeReadWrite, Platform::FromUtf8(path));
    EFS::TBCryptoModule crypto;
    try {
      EFS::TBlockManagerSettings settings;
      settings.StartPause = std::chrono::milliseconds(0);
      EFS::TBlockManager manager(nullptr, settings);
      Format(manager, crypto, container);
      Bench::ResetPeakResident();
      const double residentBefore = Bench::PeakResidentMiB();

      std::vector<uint8_t> piece(kPiece);
      for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<uint8_t>(i * 7 + 1);
      std::vector<std::unique_ptr<EFS::TDataStream>> streams;
      const auto start = Clock::now();
      for (uint64_t done = 0; done < bytes; done += kPiece) {
        manager.BeginTransaction();
        EFS::TDataStream* stream = streams.empty() ? nullptr : streams.back().get();
        if (!stream || stream->Position == uint64_t{stream->BlockCount} * kBlockSize) {
          const uint64_t blocksLeft = (bytes - done) / kBlockSize;
          streams.emplace_back(
              manager.AllocStream(static_cast<uint16_t>(std::min<uint64_t>(blocksLeft, EFS::kMaxStreamBlocks)), 0));
          stream = streams.back().get();
        }
        const uint64_t room = uint64_t{stream->BlockCount} * kBlockSize - stream->Position;
        const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(kPiece, room));
        manager.WriteStream(stream, piece.data(), size, 1);
        done -= kPiece - size;
        manager.Commit();
      }
      manager.Unmount();
      const double rate = bytes / kMiB / Bench::Seconds(start);
      const double growth = Bench::PeakResidentMiB() - residentBefore;
      Bench::PrintFigure({kBench, "stream_write_mib_s", rate, "MiB/s",
                          "min_of_engine_cipher_encrypt_all_cores_and_disk_write_through_best_transfer_and_queue_depth",
                          std::min(encrypt, rawWrite)},
                         TAim::AtLeast);
      Bench::PrintFigure({kBench, "stream_write_peak_resident_growth_mib", growth, "MiB", "bound_of_the_1_gib_write",
                          kResidentBoundMiB},
                         TAim::AtMost);
    } catch (const EFS::EFException& error) {
      std::fprintf(stderr, "%s\n", Platform::ToUtf8(error.Message).c_str());
      status = 1;
    }
    container.Close();
  }
  ::unlink(path.c_str());
  return status;
}
