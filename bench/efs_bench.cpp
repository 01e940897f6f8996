// The file system through its API over a real container file: one large file written in
// 4 MiB chunks and read back after a remount, 2000 small files made, listed after a remount and
// removed in one folder, and every file of a folder of 20,000 removed beside one of 2000. Each
// figure stands beside the limits measured in the same run: the engine's block cipher path on
// every core the process may use, and the disk that holds the container (written through and
// read at the best of a few transfer sizes and queue depths, 4 KiB at random places one at a
// time), measured before the large file and again after it, the better of the two counting: this
// disk's rate drifts within a run. Writes are timed to the end of their flush or unmount, reads start cold.
// The container file is written through once before it is formatted, as the file of a safe in use
// is: a first write to a block the host file system has not yet allocated costs that file system a
// journal commit of its own.
//
//   efs_bench [folder for the container, default "."] [large file in MiB, default 1024]
//   efs_bench [folder] [large file in MiB] --memory [small files, default 100000]
// The second form measures only the peak resident memory of the whole process while the small
// files (in folders of 1000) and the large file are written, flushed, read back after a remount
// and listed: a soak-size run, for the memory the engine's caches may take whatever it touched.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/bench_figures.h"
#include "bench/support/container_file.h"
#include "bench/support/disk_limits.h"
#include "bench/support/engine_cipher_probe.h"
#include "bench/support/peak_resident.h"
#include "engine/directory_format.h"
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
constexpr int kSmallFiles = 2000;
constexpr size_t kSmallFileSize = 4096;
constexpr int kLargeFolderFiles = 20000;
// Room for the layout and the folders beside the large file.
constexpr uint64_t kContainerSlack = 64 * 1024 * 1024;

const uint8_t kPassphrase[] = "benchmark passphrase";

void Mount(EFS::TEFilesystem& fs, EFS::IContainer& container) {
  fs.Init();
  try {
    fs.Mount(&container, kPassphrase, sizeof kPassphrase - 1);
  } catch (const EFS::TEFilesystem::RecoverErr&) {
  }
}

// Makes a container file of the size, written out, formats a file system in it, runs the work
// over it and removes the file again. Returns the work's status, 1 when the engine failed.
int RunOnNewSafe(const std::string& path, uint64_t bytes,
                 const std::function<int(EFS::TEFilesystem&, EFS::TWinfileContainer&)>& work) {
  if (!Bench::MakeContainerFile(path, bytes, Bench::TContainerSpace::Written)) {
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
    status = work(fs, container);
  } catch (const EFS::EFException& error) {
    std::fprintf(stderr, "engine error: %s\n", Platform::ToUtf8(error.Message).c_str());
    status = 1;
  }
  container.Close();
  ::unlink(path.c_str());
  return status;
}

void Remount(EFS::TEFilesystem& fs, EFS::IContainer& container) {
  fs.Unmount();
  Mount(fs, container);
}

WideString FileName(const WideString& folder, int i) { return folder + u"/f" + Platform::FromUtf8(std::to_string(i)); }

// Seconds that removing every file of a folder of count empty files takes, its flush included.
double RemoveWholeFolderSeconds(EFS::TEFilesystem& fs, const WideString& folder, int count) {
  fs.MakeDir(folder);
  for (int i = 0; i < count; ++i) fs.Close(fs.Open(FileName(folder, i), 0x2A0, 0, EFS::odCreateNew, 0, 0));
  fs.Flush();
  return Bench::Timed([&] {
    for (int i = 0; i < count; ++i) fs.Remove(FileName(folder, i));
    fs.Flush();
  });
}

// A small-file figure with the disk's rate of single 4 KiB transfers beside its limit, which shows
// how far the engine gets from moving one block at a time.
void PrintBesideSingleBlockRate(const Bench::TFigure& figure, std::string_view rateName, double rate) {
  Bench::FigureLine(figure).Number(rateName, rate).Text("aim", "at least").Print();
}

// Writes the small files and the large file, remounts, reads them all back; false when a file
// reads back wrong.
bool TouchManyFiles(EFS::TEFilesystem& fs, EFS::IContainer& container, int files, uint64_t largeBytes) {
  constexpr int kPerFolder = 1000;
  std::vector<uint8_t> small(kSmallFileSize);
  uint64_t moved = 0;
  auto folderOf = [](int i) { return u"/m" + Platform::FromUtf8(std::to_string(i / kPerFolder)); };
  for (int i = 0; i < files; ++i) {
    if (i % kPerFolder == 0) fs.MakeDir(folderOf(i));
    small[0] = static_cast<uint8_t>(i);
    const uint64_t handle = fs.Open(FileName(folderOf(i), i), 0x2A0, 0, EFS::odCreateNew, 0, 0);
    fs.Write(handle, small.data(), small.size(), moved);
    fs.Close(handle);
  }
  std::vector<uint8_t> chunk(kChunk, 0x5A);
  uint64_t handle = fs.Open(u"/large", 0x2A0, 0, EFS::odCreateNew, 0, 0);
  for (uint64_t done = 0; done < largeBytes; done += kChunk) fs.Write(handle, chunk.data(), chunk.size(), moved);
  fs.Close(handle);
  Remount(fs, container);
  for (int i = 0; i < files; ++i) {
    handle = fs.Open(FileName(folderOf(i), i), 0x2A0, 0, EFS::odOpenExisting, 0, 0);
    fs.Read(handle, small.data(), small.size(), moved);
    fs.Close(handle);
    if (moved != kSmallFileSize || small[0] != static_cast<uint8_t>(i)) return false;
  }
  handle = fs.Open(u"/large", 0x2A0, 0, EFS::odOpenExisting, 0, 0);
  for (uint64_t done = 0; done < largeBytes; done += kChunk) fs.Read(handle, chunk.data(), chunk.size(), moved);
  fs.Close(handle);
  return true;
}

int MemoryRun(const std::string& folder, uint64_t largeBytes, int files) {
  const std::string path = folder + "/efs_bench_memory.efs";
  // A 4 KiB file takes its data block, its inode block and a share of its folder's records.
  const uint64_t bytes = largeBytes + static_cast<uint64_t>(files) * 3 * 4096 + kContainerSlack;
  return RunOnNewSafe(path, bytes, [&](EFS::TEFilesystem& fs, EFS::TWinfileContainer& container) {
    int status = 0;
    Bench::ResetPeakResident();
    if (!TouchManyFiles(fs, container, files, largeBytes)) {
      std::fprintf(stderr, "a small file reads back wrong\n");
      status = 1;
    }
    fs.Unmount();
    Bench::FigureLine(
        {kBench, "peak_resident_mib_many_files_and_a_large_file", Bench::PeakResidentMiB(), "MiB", "set_bound", 100})
        .Number("small_files", files)
        .Number("large_file_mib", static_cast<double>(largeBytes / (1024 * 1024)))
        .Text("aim", "at most")
        .Print();
    return status;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  const uint64_t largeBytes = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) * 1024 * 1024;
  if (argc > 3 && std::string(argv[3]) == "--memory") {
    return MemoryRun(folder, largeBytes, argc > 4 ? std::atoi(argv[4]) : 100000);
  }
  const std::string path = folder + "/efs_bench.efs";

  const Bench::TEngineCipherRates cipher = Bench::EngineCipherRates();
  const std::string diskProbe = folder + "/efs_bench_disk.tmp";
  Bench::TDiskLimits disk = Bench::MeasureDiskLimits(diskProbe);

  return RunOnNewSafe(
      path, largeBytes + kContainerSlack, [&](EFS::TEFilesystem& fs, EFS::TWinfileContainer& container) {
        int status = 0;
        Bench::ResetPeakResident();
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

        Mount(fs, container);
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
        // The probe's own buffers are no part of the engine's memory.
        const double peakBeforeProbe = Bench::PeakResidentMiB();
        disk = Bench::BestOf(disk, Bench::MeasureDiskLimits(diskProbe));
        Bench::ResetPeakResident();
        Bench::PrintFigure(
            {kBench, "large_write_mib_s", writeRate, "MiB/s",
             "min_of_engine_cipher_encrypt_all_cores_and_disk_write_through_best_transfer_and_queue_depth",
             std::min(cipher.allCores.encrypt, disk.writeMiBs)},
            TAim::AtLeast);
        Bench::PrintFigure({kBench, "large_read_mib_s", readRate, "MiB/s",
                            "min_of_engine_cipher_decrypt_all_cores_and_disk_read_best_transfer_and_queue_depth",
                            std::min(cipher.allCores.decrypt, disk.readMiBs)},
                           TAim::AtLeast);
        // The least disk work of each, at the disk's best transfer size and queue depth: a small
        // file puts at least one 4 KiB block on the disk, a cold listing reads at least each file's
        // inode block, and a removal at least its share of a directory block. Where the engine's
        // blocks lie side by side it moves them in long transfers, so single 4 KiB transfers would
        // be no limit.
        constexpr double kBlocksPerMiB = 1024.0 * 1024.0 / 4096;
        const double createLimit = disk.writeMiBs * kBlocksPerMiB;
        const double listLimit = disk.readMiBs * kBlocksPerMiB;
        const double removeLimit = disk.writeMiBs * kBlocksPerMiB * (4096 / EFS::DirectoryFormat::kRecordSize);

        fs.Remove(u"/large");  // room for the folders to come
        fs.MakeDir(u"/small");
        const std::vector<uint8_t> small(kSmallFileSize, 0x61);
        start = Clock::now();
        for (int i = 0; i < kSmallFiles; ++i) {
          handle = fs.Open(FileName(u"/small", i), 0x2A0, 0, EFS::odCreateNew, 0, 0);
          fs.Write(handle, small.data(), small.size(), moved);
          fs.Close(handle);
        }
        fs.Flush();
        const double createSeconds = Seconds(start);
        PrintBesideSingleBlockRate({kBench, "small_files_create_files_s", kSmallFiles / createSeconds, "files/s",
                                    "disk_write_through_4_kib_blocks_per_s", createLimit},
                                   "disk_random_4_kib_write_through_per_s", disk.randomWriteIops);

        Remount(fs, container);
        start = Clock::now();
        int listed = 0;
        EFS::EFS_FIND_DATA data;
        const uint64_t listing = fs.FindFirst(u"/small", data);
        do ++listed;
        while (fs.FindNext(listing, data));
        fs.FindClose(listing);
        PrintBesideSingleBlockRate({kBench, "small_files_list_files_s", (listed - 2) / Seconds(start), "files/s",
                                    "disk_read_4_kib_blocks_per_s", listLimit},
                                   "disk_random_4_kib_read_per_s", disk.randomReadIops);

        start = Clock::now();
        for (int i = 0; i < kSmallFiles; ++i) fs.Remove(FileName(u"/small", i));
        fs.Flush();
        PrintBesideSingleBlockRate({kBench, "small_files_remove_files_s", kSmallFiles / Seconds(start), "files/s",
                                    "disk_write_through_4_kib_blocks_per_s_times_records_per_block", removeLimit},
                                   "disk_random_4_kib_write_through_per_s", disk.randomWriteIops);
        Bench::PrintFigure(
            {kBench, "peak_rss_growth_mib", std::max(peakBeforeProbe, Bench::PeakResidentMiB()) - rssBefore, "MiB",
             "bounded_whatever_the_file_size", 128},
            TAim::AtMost);

        // Removing a file costs the same in a large folder as in a small one.
        const double fewSeconds = RemoveWholeFolderSeconds(fs, u"/few", kSmallFiles) / kSmallFiles;
        const double manySeconds = RemoveWholeFolderSeconds(fs, u"/many", kLargeFolderFiles) / kLargeFolderFiles;
        Bench::FigureLine(
            {kBench, "folder_remove_per_file_20000_vs_2000", manySeconds / fewSeconds, "", "at_most_twice_the_time", 2})
            .Number("per_file_us_in_2000", fewSeconds * 1e6)
            .Number("per_file_us_in_20000", manySeconds * 1e6)
            .Text("aim", "at most")
            .Print();
        fs.Unmount();
        return status;
      });
}
