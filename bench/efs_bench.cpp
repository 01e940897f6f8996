// The file system through its API over a real container file: one large file written in
// 4 MiB chunks and read back after a remount, and 2000 small files made, listed and removed
// in one folder. Each figure stands beside the limits measured in the same run: the AES-256/CBC
// rates of Botan over 4096-byte blocks, and the raw unbuffered write-through rates of the disk
// that holds the container. The container file is written through once before it is formatted,
// as the file of a safe in use is: a first write to a block the host file system has not yet
// allocated costs that file system a journal commit of its own.
//
//   efs_bench [folder for the container, default "."] [large file in MiB, default 1024]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/bench_figures.h"
#include "bench/support/cbc_probe.h"
#include "bench/support/container_file.h"
#include "bench/support/disk_probe.h"
#include "bench/support/peak_resident.h"
#include "engine/efilesystem.h"
#include "engine/winfile_container.h"
#include "platform/wide_string.h"

namespace {

using Bench::Clock;
using Bench::kMiB;
using Bench::Seconds;
using Bench::TAim;
constexpr char kBench[] = "efs";
constexpr size_t kChunk = 4 * 1024 * 1024;
constexpr size_t kBlock = 4096;
constexpr int kSmallFiles = 2000;
constexpr size_t kSmallFileSize = 4096;
constexpr size_t kRawProbe = 256 * 1024 * 1024;
// Room for the layout and the folders beside the large file.
constexpr uint64_t kContainerSlack = 64 * 1024 * 1024;
// Botan's AES-256/CBC over the blocks of one chunk.
constexpr Bench::TCbcProbe kCbcProbe{.blocks = kChunk / kBlock, .passes = 16, .rounds = 4};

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

  const double encrypt = Bench::CbcRate(Bench::TCbcDirection::Encrypt, kCbcProbe);
  const double decrypt = Bench::CbcRate(Bench::TCbcDirection::Decrypt, kCbcProbe);
  // Written through in chunks and read back, as the large file moves, over blocks the disk
  // holds already, as the container's are.
  const Bench::TRawRates raw = Bench::RawDiskRates(folder + "/efs_bench_raw.tmp", kRawProbe, kChunk,
                                                   Bench::TRawPasses::WriteAndRead, Bench::TRawTarget::WrittenBlocks);

  if (!Bench::MakeContainerFile(path, largeBytes + kContainerSlack, Bench::TContainerSpace::Written)) {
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
    const double rssBefore = Bench::PeakResidentMiB();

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
    const double rssAfterWrite = Bench::PeakResidentMiB();
    Bench::PrintFigure({kBench, "large_write_mib_s", writeRate, "MiB/s", "min_of_aes256_cbc_encrypt_and_raw_disk_write",
                        std::min(encrypt, raw.write)},
                       TAim::AtLeast);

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
    Bench::PrintFigure({kBench, "large_read_mib_s", readRate, "MiB/s", "min_of_aes256_cbc_decrypt_and_raw_disk_read",
                        std::min(decrypt, raw.read)},
                       TAim::AtLeast);
    Bench::PrintFigure({kBench, "peak_rss_growth_mib", std::max(rssAfterWrite, Bench::PeakResidentMiB()) - rssBefore,
                        "MiB", "bounded_whatever_the_file_size", 128},
                       TAim::AtMost);

    fs.MakeDir(u"/small");
    const std::vector<uint8_t> small(kSmallFileSize, 0x61);
    start = Clock::now();
    for (int i = 0; i < kSmallFiles; ++i) {
      handle = fs.Open(u"/small/f" + Platform::FromUtf8(std::to_string(i)), 0x2A0, 0, EFS::odCreateNew, 0, 0);
      fs.Write(handle, small.data(), small.size(), moved);
      fs.Close(handle);
    }
    const double createSeconds = Seconds(start);
    Bench::PrintFigure({kBench, "small_files_create_files_s", kSmallFiles / createSeconds, "files/s",
                        "2000_files_in_0.5_s", kSmallFiles / 0.5},
                       TAim::AtLeast);

    start = Clock::now();
    int listed = 0;
    EFS::EFS_FIND_DATA data;
    const uint64_t listing = fs.FindFirst(u"/small", data);
    do ++listed;
    while (fs.FindNext(listing, data));
    fs.FindClose(listing);
    Bench::PrintFigure({kBench, "small_files_list_files_s", (listed - 2) / Seconds(start), "files/s",
                        "2000_files_in_0.5_s", kSmallFiles / 0.5},
                       TAim::AtLeast);

    start = Clock::now();
    for (int i = 0; i < kSmallFiles; ++i) fs.Remove(u"/small/f" + Platform::FromUtf8(std::to_string(i)));
    Bench::PrintFigure({kBench, "small_files_remove_files_s", kSmallFiles / Seconds(start), "files/s",
                        "2000_files_in_0.5_s", kSmallFiles / 0.5},
                       TAim::AtLeast);
    fs.Unmount();
  } catch (const EFS::EFException& error) {
    std::fprintf(stderr, "engine error: %s\n", Platform::ToUtf8(error.Message).c_str());
    status = 1;
  }
  container.Close();
  ::unlink(path.c_str());
  return status;
}
