// Upload and extract through the file manager over a real container file: one large file
// (1 GiB by default) and 1000 files of 64 KiB in folders, uploaded from a host folder into the
// safe and extracted again into another, the large file and the folder of small ones as two items.
// The limit of each figure is the engine's own rate for the same files, through TEFilesystem
// directly, measured in the same run: the engine's write rate with its flush for uploads (the
// best of a round before the upload and two after it), its cold read rate for extracts (the
// better of two rounds, the next small files read ahead as an extract has them); the file manager should lose little on
// top of it. Beside it stand the machine's limits from the shared probes: the engine's block cipher path on every core
// the process may use, and the disk written through or read at the best of a few transfer sizes and queue depths; for
// extracts also the disk reading the container while it writes as much to a new host file, the limit of a copy that
// moves every byte both ways on one disk (measured before the uploads and again after the extracts, the better
// counting), with each extract figure's ratio to it. The container is written out before it is formatted, the host
// files are dropped from the page cache once written, every read phase starts after a remount, and every write phase
// ends with what makes it durable: the safe's flush for uploads, the file manager's own syncs of every extracted file
// and folder for extracts.
//
//   hostops_bench [folder for the container and the host files, default "."] [large file in MiB, default 1024]
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/bench_figures.h"
#include "bench/support/container_file.h"
#include "bench/support/disk_limits.h"
#include "bench/support/engine_cipher_probe.h"
#include "engine/efilesystem.h"
#include "engine/efs_handle_raii.h"
#include "engine/winfile_container.h"
#include "fileman/fileman.h"
#include "fileman/safe_read_ahead.h"
#include "platform/wide_string.h"

namespace {

using Bench::kMiB;
constexpr size_t kChunk = 4 * 1024 * 1024;
constexpr uint64_t kSmallFileSize = 64 * 1024;
constexpr int kSmallFiles = 1000;
constexpr int kSmallFolders = 16;
constexpr int kEngineRounds = 2;
const uint8_t kPassphrase[] = "benchmark passphrase";

// The machine's limits, printed beside each figure.
struct TMachineLimits {
  double cipherEncrypt;
  double cipherDecrypt;
  double diskWrite;
  double diskRead;
  // The disk reading the container while it writes as much to a new host file: what one extract
  // can do at best, as it moves every byte both ways on the same disk.
  double diskReadWhileWriting;
};

// What a file manager rate should reach, as a share of the engine's rate for the same files.
struct TTarget {
  const char* part;
  double ratio;
};

void Figure(const std::string& name, double value, const std::string& engineName, double engine, double target,
            bool upload, const TMachineLimits& machine) {
  Bench::TJsonLine line = Bench::FigureLine({"hostops", name, value, "MiB/s", engineName, engine});
  if (target > 0) line.Number("target_ratio", target, 2);
  if (upload) {
    line.Number("engine_cipher_encrypt_all_cores_mib_s", machine.cipherEncrypt)
        .Number("disk_write_through_best_transfer_and_queue_depth_mib_s", machine.diskWrite);
  } else {
    // An extract writes to the same disk as well: where the disk cannot read and write at the
    // engine's read rate at once, the disk is what holds the extract back.
    line.Number("engine_cipher_decrypt_all_cores_mib_s", machine.cipherDecrypt)
        .Number("disk_read_best_transfer_and_queue_depth_mib_s", machine.diskRead)
        .Number("disk_write_through_best_transfer_and_queue_depth_mib_s", machine.diskWrite)
        .Number("disk_read_while_writing_4_mib_mib_s", machine.diskReadWhileWriting)
        .Number("ratio_to_read_while_writing",
                machine.diskReadWhileWriting > 0 ? value / machine.diskReadWhileWriting : 0, 3);
  }
  line.Text("aim", "at least").Print();
}

// One file of the set: its path below the set's root and its size.
struct TBenchFile {
  std::string path;
  uint64_t size;
};

// A part of the set, uploaded and extracted as one item: the large file, or the folder of
// small files.
struct TBenchPart {
  const char* name;
  std::string item;
  std::vector<TBenchFile> files;
  uint64_t bytes = 0;
  double seconds[4] = {};  // engine write, upload, engine read, extract
};

std::vector<TBenchPart> FileSet(uint64_t largeBytes) {
  TBenchPart large{"large", "large.bin", {{"large.bin", largeBytes}}, largeBytes};
  TBenchPart small{"small", "small", {}, 0};
  for (uint64_t i = 0; i < kSmallFiles; ++i) {
    small.files.push_back(
        {"small/s" + std::to_string(i % kSmallFolders) + "/f" + std::to_string(i) + ".bin", kSmallFileSize});
    small.bytes += kSmallFileSize;
  }
  return {large, small};
}

// The rates of one phase pair (engine and file manager) for each part and for the whole set.
void Figures(const std::vector<TBenchPart>& parts, const char* operation, const char* engineOperation, int engine,
             int fileManager, const std::vector<TTarget>& targets, const TMachineLimits& machine) {
  const bool upload = engine == 0;
  uint64_t bytes = 0;
  double engineSeconds = 0, fileManagerSeconds = 0;
  for (const TBenchPart& part : parts) {
    double target = 0;
    for (const TTarget& candidate : targets)
      if (std::string(candidate.part) == part.name) target = candidate.ratio;
    Figure(std::string(operation) + "_" + part.name + "_mib_s", part.bytes / kMiB / part.seconds[fileManager],
           std::string("engine_") + engineOperation + "_" + part.name + "_mib_s",
           part.bytes / kMiB / part.seconds[engine], target, upload, machine);
    bytes += part.bytes;
    engineSeconds += part.seconds[engine];
    fileManagerSeconds += part.seconds[fileManager];
  }
  Figure(std::string(operation) + "_mixed_mib_s", bytes / kMiB / fileManagerSeconds,
         std::string("engine_") + engineOperation + "_mixed_mib_s", bytes / kMiB / engineSeconds, 0, upload, machine);
}

void FillChunk(std::vector<uint8_t>& chunk, uint64_t seed) {
  for (size_t i = 0; i < chunk.size(); i += 512) chunk[i] = static_cast<uint8_t>(seed + i / 512);
}

bool WriteHostSet(const std::string& root, const std::vector<TBenchFile>& files) {
  std::vector<uint8_t> chunk(kChunk, 0x5A);
  for (const TBenchFile& file : files) {
    const std::filesystem::path path = root + "/" + file.path;
    std::filesystem::create_directories(path.parent_path());
    const int handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (handle < 0) return false;
    for (uint64_t done = 0; done < file.size; done += kChunk) {
      FillChunk(chunk, done / kChunk + file.size);
      const size_t count = std::min<uint64_t>(kChunk, file.size - done);
      if (::write(handle, chunk.data(), count) != static_cast<ssize_t>(count)) return false;
    }
    ::close(handle);
    if (!Bench::DropCachedPages(path)) return false;
  }
  return true;
}

// The same files written through the engine from memory, each closed before the next.
void EngineWrite(EFS::TEFilesystem& fs, const std::vector<TBenchFile>& files) {
  std::vector<uint8_t> chunk(kChunk, 0x5A);
  for (const TBenchFile& file : files) {
    const WideString path = u"/engine/" + Platform::FromUtf8(file.path);
    for (size_t slash = path.find(u'/', 8); slash != WideString::npos; slash = path.find(u'/', slash + 1)) {
      if (!fs.Exists(path.substr(0, slash))) fs.MakeDir(path.substr(0, slash));
    }
    const EFS::TEFSFileHandleRAII handle(&fs, fs.Open(path, 0x7E0, 1, EFS::odCreateNew, EFS::eaFile, 0));
    for (uint64_t done = 0; done < file.size; done += kChunk) {
      uint64_t written = 0;
      fs.Write(handle.Handle(), chunk.data(), std::min<uint64_t>(kChunk, file.size - done), written);
    }
  }
}

// The engine's copies of the files go, their folders stay for the next round.
void RemoveEngineFiles(EFS::TEFilesystem& fs, const std::vector<TBenchFile>& files) {
  for (const TBenchFile& file : files) fs.Remove(u"/engine/" + Platform::FromUtf8(file.path));
  fs.Flush();
}

// At the engine's best for many files: the next small files are read ahead, as an extract has
// them read.
void EngineRead(EFS::TEFilesystem& fs, const std::vector<TBenchFile>& files) {
  std::vector<uint8_t> chunk(kChunk);
  std::vector<TFileOperation> reads;
  for (const TBenchFile& file : files) reads.push_back({u"/engine/" + Platform::FromUtf8(file.path), file.size, 0, {}});
  TSafeReadAhead readAhead(reads, &fs);
  for (size_t i = 0; i < reads.size(); ++i) {
    readAhead.Before(i);
    const EFS::TEFSFileHandleRAII handle(&fs, fs.Open(reads[i].Source, 0x7E0, 1, EFS::odOpenExisting, EFS::eaFile, 0));
    uint64_t read = 0;
    while (fs.Read(handle.Handle(), chunk.data(), chunk.size(), read) && read > 0) {
    }
  }
}

bool SameSizes(const std::string& root, const std::vector<TBenchPart>& parts) {
  for (const TBenchPart& part : parts) {
    for (const TBenchFile& file : part.files) {
      std::error_code error;
      if (std::filesystem::file_size(root + "/" + file.path, error) != file.size || error) return false;
    }
  }
  return true;
}

// Counts the boxes of a run that should have shown none, and tells them.
class TBenchPrompt final : public TFileManPrompt {
 public:
  TPromptButton Ask(TPromptType, const QString& text, TPromptButtons, int) override {
    std::fprintf(stderr, "box: %s\n", text.toStdString().c_str());
    ++boxes;
    return TPromptButton::Cancel;
  }
  int boxes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const std::string folder = std::filesystem::absolute(argc > 1 ? argv[1] : ".").string();
  const uint64_t largeBytes = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) * 1024 * 1024;
  const std::string container = folder + "/hostops_bench.efs";
  const std::string in = folder + "/hostops_bench_in";
  const std::string out = folder + "/hostops_bench_out";
  std::vector<TBenchPart> parts = FileSet(largeBytes);
  uint64_t totalBytes = 0;
  for (const TBenchPart& part : parts) totalBytes += part.bytes;
  const Bench::TEngineCipherRates cipher = Bench::EngineCipherRates();
  const Bench::TDiskLimits disk = Bench::MeasureDiskLimits(folder + "/hostops_bench_disk.tmp");

  int status = 0;
  std::filesystem::remove_all(in);
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  {
    // Room for both sets, the journal, the audit log and the folders.
    bool written =
        Bench::MakeContainerFile(container, 2 * totalBytes + 256 * 1024 * 1024, Bench::TContainerSpace::Written);
    for (const TBenchPart& part : parts) written = written && WriteHostSet(in, part.files);
    if (!written) {
      std::fprintf(stderr, "cannot prepare the files in %s\n", folder.c_str());
      return 1;
    }
  }
  // Measured over the container's own written blocks, before the engine takes the file, and
  // again after the extracts: the better of the two counts, as this disk's rate drifts within a run.
  const std::string readWhileWritingProbe = folder + "/hostops_bench_read_while_writing.tmp";
  TMachineLimits machine{cipher.allCores.encrypt, cipher.allCores.decrypt, disk.writeMiBs, disk.readMiBs,
                         Bench::MeasureReadWhileWriting(container, readWhileWritingProbe, largeBytes)};

  EFS::TWinfileContainer file;
  file.Mount(EFS::IContainer::kModeReadWrite, Platform::FromUtf8(container));
  TBenchPrompt prompt;
  try {
    auto fileMan = std::make_unique<TFileMan>();
    fileMan->Prompt = &prompt;
    fileMan->OnOperationStart = [](TFileMan* sender, const QString&) { sender->BeginLogSession(); };
    fileMan->OnOperationEnd = [](TFileMan* sender) { sender->FlushLog(); };
    fileMan->Filesystem->Init();
    fileMan->Filesystem->Format(&file, 4096, kPassphrase, sizeof kPassphrase - 1);
    fileMan->Mounted = true;
    fileMan->OpenLog();
    fileMan->Filesystem->MakeDir(u"/engine");

    EFS::TEFilesystem& fs = *fileMan->Filesystem;
    // The engine writes each part once before its upload and kEngineRounds times after it, the
    // best round counting: this disk's rate drifts within a run.
    const auto engineWrite = [&](const TBenchPart& part) {
      return Bench::Timed([&] {
        EngineWrite(fs, part.files);
        fs.Flush();
      });
    };
    for (TBenchPart& part : parts) {
      part.seconds[0] = engineWrite(part);
      part.seconds[1] = Bench::Timed([&] {
        fileMan->UploadItems({QString::fromStdString(in + "/" + part.item)});
        fs.Flush();
      });
      for (int round = 0; round < kEngineRounds; ++round) {
        RemoveEngineFiles(fs, part.files);
        part.seconds[0] = std::min(part.seconds[0], engineWrite(part));
      }
    }

    // Every read starts cold: the remount empties the engine's caches, and the container is
    // read past the page cache. The extract's syncs of its files and folders are its flush.
    const auto remount = [&] {
      fileMan->CloseLog();
      fs.Unmount();
      fs.Init();
      fs.Mount(&file, kPassphrase, sizeof kPassphrase - 1);
      fileMan->OpenLog();
    };
    for (TBenchPart& part : parts) {
      for (int round = 0; round < kEngineRounds; ++round) {
        remount();
        const double seconds = Bench::Timed([&] { EngineRead(fs, part.files); });
        part.seconds[2] = round == 0 ? seconds : std::min(part.seconds[2], seconds);
      }
      remount();
      part.seconds[3] = Bench::Timed(
          [&] { fileMan->ExtractItems({QString::fromStdString("/" + part.item)}, QString::fromStdString(out)); });
    }

    machine.diskReadWhileWriting = std::max(
        machine.diskReadWhileWriting, Bench::MeasureReadWhileWriting(container, readWhileWritingProbe, largeBytes));
    Figures(parts, "upload", "write", 0, 1, {}, machine);
    Figures(parts, "extract", "read", 2, 3, {{"large", 0.8}, {"small", 0.5}}, machine);
    if (prompt.boxes > 0 || !SameSizes(out, parts)) {
      std::fprintf(stderr, "the files did not all come back\n");
      status = 1;
    }
    fileMan->CloseLog();
    fileMan->Filesystem->Unmount();
  } catch (const EFS::EFException& error) {
    std::fprintf(stderr, "engine error: %s\n", Platform::ToUtf8(error.Message).c_str());
    status = 1;
  } catch (const EWideException& error) {
    std::fprintf(stderr, "file manager error: %s\n", Platform::ToUtf8(error.Message).c_str());
    status = 1;
  }
  file.Close();
  ::unlink(container.c_str());
  std::filesystem::remove_all(in);
  std::filesystem::remove_all(out);
  return status;
}
