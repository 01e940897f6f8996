// A 1 GiB write through the block manager's data streams over a real container file, in 4 MiB
// pieces, each in its own transaction, the streams taken 0xFFFE blocks at a time: the growth of
// the peak resident set while it runs, beside the bound the block cache must keep (its 16 MiB
// budget well inside 100 MiB), and the write rate beside the limits measured in the same run:
// Botan's AES-256/CBC rate over 4096-byte blocks and the raw unbuffered write-through rate of the
// disk that holds the container.
//
//   metadata_bench [folder for the container, default "."] [MiB to write, default 1024]
#include <botan/cipher_mode.h>
#include <botan/secmem.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/bcrypto_module.h"
#include "engine/block_manager.h"
#include "engine/superblock_format.h"
#include "engine/winfile_container.h"
#include "platform/wide_string.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr size_t kPiece = 4 * 1024 * 1024;
constexpr uint32_t kBlockSize = EFS::SuperblockFormat::kBlockSize;
constexpr size_t kRawProbe = 256 * 1024 * 1024;
constexpr double kResidentBoundMiB = 100;
// Room for the layout beside the data.
constexpr uint64_t kContainerSlack = 16 * 1024 * 1024;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void Figure(const char* name, double value, const char* unit, const char* limitName, double limit, bool above) {
  std::printf(
      "{\"bench\":\"metadata\",\"figure\":\"%s\",\"value\":%.1f,\"unit\":\"%s\",\"limit_name\":\"%s\","
      "\"limit\":%.1f,\"ratio\":%.3f,\"aim\":\"%s\"}\n",
      name, value, unit, limitName, limit, limit > 0 ? value / limit : 0.0, above ? "at least" : "at most");
  std::fflush(stdout);
}

// Botan's AES-256/CBC over 4096-byte blocks, each with its own IV, as the crypto module runs it.
double CbcEncryptRate() {
  auto cbc = Botan::Cipher_Mode::create_or_throw("AES-256/CBC/NoPadding", Botan::ENCRYPTION);
  cbc->set_key(Botan::secure_vector<uint8_t>(32, 0x42));
  std::vector<uint8_t> data(kPiece, 0x5A);
  const uint8_t iv[16] = {};
  double best = 0;
  for (int round = 0; round < 4; ++round) {
    const auto start = Clock::now();
    for (int pass = 0; pass < 16; ++pass) {
      for (size_t offset = 0; offset < data.size(); offset += kBlockSize) {
        cbc->start(iv, sizeof iv);
        cbc->process(data.data() + offset, kBlockSize);
      }
    }
    best = std::max(best, 16 * kPiece / kMiB / Seconds(start));
  }
  return best;
}

// Unbuffered, written-through writes of 128 KiB (the scheduler's longest run), as the container
// opens its file.
double RawWriteRate(const std::string& folder) {
  constexpr size_t kRun = 32 * kBlockSize;
  const std::string path = folder + "/metadata_bench_raw.tmp";
  int handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_DIRECT | O_DSYNC | O_CLOEXEC, 0600);
  if (handle < 0) handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_DSYNC | O_CLOEXEC, 0600);
  if (handle < 0) return 0;
  void* buffer = nullptr;
  if (posix_memalign(&buffer, kBlockSize, kRun) != 0) return 0;
  std::memset(buffer, 0x33, kRun);
  const auto start = Clock::now();
  for (size_t done = 0; done < kRawProbe; done += kRun) {
    if (::pwrite(handle, buffer, kRun, static_cast<off_t>(done)) != static_cast<ssize_t>(kRun)) break;
  }
  const double rate = kRawProbe / kMiB / Seconds(start);
  std::free(buffer);
  ::close(handle);
  ::unlink(path.c_str());
  return rate;
}

bool MakeContainerFile(const std::string& path, uint64_t bytes) {
  const int handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0) return false;
  const bool sized = ::ftruncate(handle, static_cast<off_t>(bytes)) == 0;
  ::close(handle);
  return sized;
}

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

  const double encrypt = CbcEncryptRate();
  const double rawWrite = RawWriteRate(folder);
  if (!MakeContainerFile(path, bytes + kContainerSlack)) {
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
      const double residentBefore = PeakResidentMiB();

      std::vector<uint8_t> piece(kPiece);
      for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<uint8_t>(i * 7 + 1);
      std::vector<std::unique_ptr<EFS::TDataStream>> streams;
      const auto start = Clock::now();
      for (uint64_t done = 0; done < bytes; done += kPiece) {
        manager.BeginTransaction();
        EFS::TDataStream* stream = streams.empty() ? nullptr : streams.back().get();
        if (!stream || stream->Position == uint64_t{stream->BlockCount} * kBlockSize) {
          const uint64_t blocksLeft = (bytes - done) / kBlockSize;
          streams.emplace_back(manager.AllocStream(
              static_cast<uint16_t>(std::min<uint64_t>(blocksLeft, EFS::kMaxStreamBlocks)), 0));
          stream = streams.back().get();
        }
        const uint64_t room = uint64_t{stream->BlockCount} * kBlockSize - stream->Position;
        const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(kPiece, room));
        manager.WriteStream(stream, piece.data(), size, 1);
        done -= kPiece - size;
        manager.Commit();
      }
      manager.Unmount();
      const double rate = bytes / kMiB / Seconds(start);
      const double growth = PeakResidentMiB() - residentBefore;
      Figure("stream_write_mib_s", rate, "MiB/s", "min_of_aes256_cbc_encrypt_and_raw_disk_write",
             std::min(encrypt, rawWrite), true);
      Figure("stream_write_peak_resident_growth_mib", growth, "MiB", "bound_of_the_1_gib_write", kResidentBoundMiB,
             false);
      Figure("block_cache_budget_mib", settings.CacheBudget / kMiB, "MiB", "peak_resident_growth", growth, false);
    } catch (const EFS::EFException& error) {
      std::fprintf(stderr, "%s\n", Platform::ToUtf8(error.Message).c_str());
      status = 1;
    }
    container.Close();
  }
  ::unlink(path.c_str());
  return status;
}
