// The file system through its API over a real container file: one large file written in
// 4 MiB chunks and read back after a remount, and 2000 small files made, listed and removed
// in one folder. Each figure stands beside the limits measured in the same run: the AES-256/CBC
// rates of Botan over 4096-byte blocks, and the raw unbuffered write-through rates of the disk
// that holds the container.
//
//   efs_bench [folder for the container, default "."] [large file in MiB, default 1024]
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

#include "engine/efilesystem.h"
#include "engine/winfile_container.h"
#include "platform/wide_string.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr size_t kChunk = 4 * 1024 * 1024;
constexpr size_t kBlock = 4096;
constexpr int kSmallFiles = 2000;
constexpr size_t kSmallFileSize = 4096;
constexpr size_t kRawProbe = 256 * 1024 * 1024;
// Room for the layout and the folders beside the large file.
constexpr uint64_t kContainerSlack = 64 * 1024 * 1024;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void Figure(const char* name, double value, const char* unit, const char* limitName, double limit, bool above) {
  std::printf(
      "{\"bench\":\"efs\",\"figure\":\"%s\",\"value\":%.1f,\"unit\":\"%s\",\"limit_name\":\"%s\",\"limit\":%.1f,"
      "\"ratio\":%.3f,\"aim\":\"%s\"}\n",
      name, value, unit, limitName, limit, limit > 0 ? value / limit : 0.0, above ? "at least" : "at most");
  std::fflush(stdout);
}

// Botan's AES-256/CBC over 4096-byte blocks, each with its own IV, as the crypto module runs it.
double CbcRate(Botan::Cipher_Dir direction) {
  auto cbc = Botan::Cipher_Mode::create_or_throw("AES-256/CBC/NoPadding", direction);
  cbc->set_key(Botan::secure_vector<uint8_t>(32, 0x42));
  std::vector<uint8_t> data(kChunk, 0x5A);
  const uint8_t iv[16] = {};
  double best = 0;
  for (int round = 0; round < 4; ++round) {
    const auto start = Clock::now();
    for (int pass = 0; pass < 16; ++pass) {
      for (size_t offset = 0; offset < data.size(); offset += kBlock) {
        cbc->start(iv, sizeof iv);
        cbc->process(data.data() + offset, kBlock);
      }
    }
    best = std::max(best, 16 * kChunk / kMiB / Seconds(start));
  }
  return best;
}

struct TRawRates {
  double write = 0;
  double read = 0;
};

// Unbuffered, written-through transfers of 4 MiB, as the container opens its file.
TRawRates RawDiskRates(const std::string& folder) {
  const std::string path = folder + "/efs_bench_raw.tmp";
  TRawRates rates;
  int handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_DIRECT | O_DSYNC | O_CLOEXEC, 0600);
  if (handle < 0) handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_DSYNC | O_CLOEXEC, 0600);
  if (handle < 0) return rates;
  void* buffer = nullptr;
  if (posix_memalign(&buffer, kBlock, kChunk) != 0) return rates;
  std::memset(buffer, 0x33, kChunk);
  auto start = Clock::now();
  for (size_t done = 0; done < kRawProbe; done += kChunk)
    if (::pwrite(handle, buffer, kChunk, static_cast<off_t>(done)) != static_cast<ssize_t>(kChunk)) break;
  rates.write = kRawProbe / kMiB / Seconds(start);
  start = Clock::now();
  for (size_t done = 0; done < kRawProbe; done += kChunk)
    if (::pread(handle, buffer, kChunk, static_cast<off_t>(done)) != static_cast<ssize_t>(kChunk)) break;
  rates.read = kRawProbe / kMiB / Seconds(start);
  std::free(buffer);
  ::close(handle);
  ::unlink(path.c_str());
  return rates;
}

bool MakeContainerFile(const std::string& path, uint64_t bytes) {
  const int handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0) return false;
  const bool sized = ::ftruncate(handle, static_cast<off_t>(bytes)) == 0;
  ::close(handle);
  return sized;
}

const uint8_t kPassphrase[] = "benchmark passphrase";

void Mount(EFS::TEFilesystem& fs, EFS::IContainer& container) {
  fs.Init();
  fs.Mount(&container, kPassphrase, sizeof kPassphrase - 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  const uint64_t largeBytes = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) * 1024 * 1024;
  const std::string path = folder + "/efs_bench.efs";

  const double encrypt = CbcRate(Botan::ENCRYPTION);
  const double decrypt = CbcRate(Botan::DECRYPTION);
  const TRawRates raw = RawDiskRates(folder);

  if (!MakeContainerFile(path, largeBytes + kContainerSlack)) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return 1;
  }
  EFS::TWinfileContainer container;
  container.Mount(EFS::IContainer::kModeReadWrite, Platform::FromUtf8(path));
  EFS::TEFilesystem fs;
  int status = 0;
  try {
    fs.Init();
    fs.Format(&container, 4096, kPassphrase, sizeof kPassphrase - 1);
    const double rssBefore = PeakRssMiB();

    std::vector<uint8_t> chunk(kChunk);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7 + 1);
    auto start = Clock::now();
    uint64_t handle = fs.Open(u"/large", 0x2A0, 0, EFS::odCreateNew, 0, 0);
    uint64_t moved = 0;
    for (uint64_t done = 0; done < largeBytes; done += kChunk) {
      chunk[0] = static_cast<uint8_t>(done / kChunk);
      fs.Write(handle, chunk.data(), chunk.size(), moved);
    }
    fs.Close(handle);
    fs.Unmount();
    const double writeRate = largeBytes / kMiB / Seconds(start);
    const double rssAfterWrite = PeakRssMiB();
    Figure("large_write_mib_s", writeRate, "MiB/s", "min_of_aes256_cbc_encrypt_and_raw_disk_write",
           std::min(encrypt, raw.write), true);

    try {
      Mount(fs, container);
    } catch (const EFS::TEFilesystem::RecoverErr&) {
    }
    start = Clock::now();
    handle = fs.Open(u"/large", 0x2A0, 0, EFS::odOpenExisting, 0, 0);
    for (uint64_t done = 0; done < largeBytes; done += kChunk) {
      fs.Read(handle, chunk.data(), chunk.size(), moved);
      if (moved != kChunk || chunk[0] != static_cast<uint8_t>(done / kChunk) || chunk[1] != 8) {
        std::fprintf(stderr, "the large file reads back wrong at %llu\n", static_cast<unsigned long long>(done));
        status = 1;
        break;
      }
    }
    fs.Close(handle);
    const double readRate = largeBytes / kMiB / Seconds(start);
    Figure("large_read_mib_s", readRate, "MiB/s", "min_of_aes256_cbc_decrypt_and_raw_disk_read",
           std::min(decrypt, raw.read), true);
    Figure("peak_rss_growth_mib", std::max(rssAfterWrite, PeakRssMiB()) - rssBefore, "MiB",
           "bounded_whatever_the_file_size", 128, false);

    fs.MakeDir(u"/small");
    const std::vector<uint8_t> small(kSmallFileSize, 0x61);
    start = Clock::now();
    for (int i = 0; i < kSmallFiles; ++i) {
      handle = fs.Open(u"/small/f" + Platform::FromUtf8(std::to_string(i)), 0x2A0, 0, EFS::odCreateNew, 0, 0);
      fs.Write(handle, small.data(), small.size(), moved);
      fs.Close(handle);
    }
    const double createSeconds = Seconds(start);
    Figure("small_files_create_files_s", kSmallFiles / createSeconds, "files/s", "2000_files_in_0.5_s",
           kSmallFiles / 0.5, true);

    start = Clock::now();
    int listed = 0;
    EFS::EFS_FIND_DATA data;
    const uint64_t listing = fs.FindFirst(u"/small", data);
    do ++listed;
    while (fs.FindNext(listing, data));
    fs.FindClose(listing);
    Figure("small_files_list_files_s", (listed - 2) / Seconds(start), "files/s", "2000_files_in_0.5_s",
           kSmallFiles / 0.5, true);

    start = Clock::now();
    for (int i = 0; i < kSmallFiles; ++i) fs.Remove(u"/small/f" + Platform::FromUtf8(std::to_string(i)));
    Figure("small_files_remove_files_s", kSmallFiles / Seconds(start), "files/s", "2000_files_in_0.5_s",
           kSmallFiles / 0.5, true);
    fs.Unmount();
  } catch (const EFS::EFException& error) {
    std::fprintf(stderr, "engine error: %s\n", Platform::ToUtf8(error.Message).c_str());
    status = 1;
  }
  container.Close();
  ::unlink(path.c_str());
  return status;
}
