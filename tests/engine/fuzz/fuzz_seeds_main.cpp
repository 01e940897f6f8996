// Writes the seed corpus of every fuzz target (valid inputs, taken from the base container, that
// mount and read through whole) and the dictionary of the numbers that matter in the base: its
// inodes and the blocks of its structures, which the fuzzer could hardly guess. Run it when the
// base's layout changes:
//   engine_fuzz_seeds tests/engine/fuzz
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/inode_format.h"
#include "engine/journal_format.h"
#include "engine/little_endian.h"
#include "engine/superblock_format.h"
#include "fuzz_base.h"
#include "fuzz_targets.h"

namespace {

using namespace EFS;
using namespace EFS::Testing;
using TBytes = std::vector<uint8_t>;

std::filesystem::path folder;

void Write(const std::string& target, const std::string& name, const TBytes& bytes) {
  const std::filesystem::path seeds = folder / "corpus" / target;
  std::filesystem::create_directories(seeds);
  std::ofstream(seeds / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!RunFuzzInput(*FindFuzzTarget(target), bytes))
    std::fprintf(stderr, "%s/%s does not mount\n", target.c_str(), name.c_str());
}

// What the base holds in the sections, as plain data; the first byte picks, where a target picks.
TBytes PlainOf(const std::vector<TSection>& sections, std::optional<uint8_t> pick = {}) {
  TBytes bytes;
  if (pick) bytes.push_back(*pick);
  for (const TSection& section : sections) {
    const TBytes plain = BasePlainBlock(section.Block);
    bytes.insert(bytes.end(), plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(section.Bytes));
  }
  return bytes;
}

TBytes Raw(uint64_t block) {
  const TBytes& image = FuzzBase().Image;
  const auto first = image.begin() + static_cast<std::ptrdiff_t>(block * kFuzzBlockSize);
  return TBytes(first, first + kFuzzBlockSize);
}

// Block 0 of an older container: the superblock ends early and the key follows at once.
TBytes OlderSuperblock(size_t imageSize, uint16_t version) {
  using namespace SuperblockFormat;
  const TBytes current = Raw(kSuperblockBlock);
  TBytes block(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(imageSize));
  block.insert(block.end(), current.begin() + kImageSize,
               current.begin() + kImageSize + kWrappedKeyLengthSize + kWrappedKeySize);
  block.resize(kFuzzBlockSize);
  if (imageSize > kVersionOffset) StoreLittleEndian<uint16_t>(block.data() + kVersionOffset, version);
  return block;
}

void SuperblockSeeds() {
  TBytes both = Raw(0);
  const TBytes backup = Raw(1);
  both.insert(both.end(), backup.begin(), backup.end());
  Write("superblock", "version3", both);
  Write("superblock", "version2", OlderSuperblock(SuperblockFormat::kVersion2ImageSize, 2));
  Write("superblock", "version1", OlderSuperblock(SuperblockFormat::kVersion1ImageSize, 1));
}

// A journal whose header ends behind the groups: each group a record, then its entries.
TBytes JournalOf(const std::vector<std::pair<JournalFormat::TRecordState, std::vector<uint64_t>>>& groups) {
  using namespace JournalFormat;
  TBytes journal(kAlignment);
  uint64_t id = 1;
  for (const auto& [state, blocks] : groups) {
    const uint64_t record = Align(journal.size() - 1);
    journal.resize(record + kAlignment);
    EncodeRecord({id++, kRecordMagic, static_cast<uint32_t>(blocks.size()), kCompletionMagic, state},
                 std::span(journal).subspan(record).first<kRecordSize>());
    for (uint64_t block : blocks) {
      TBytes entry(kEntryNumberSize);
      StoreLittleEndian<uint64_t>(entry.data(), block);
      const TBytes plain = BasePlainBlock(block);
      entry.insert(entry.end(), plain.begin(), plain.end());
      journal.insert(journal.end(), entry.begin(), entry.end());
    }
  }
  EncodeHeader({kHeaderMagic, journal.size()}, std::span(journal).first<kHeaderSize>());
  return journal;
}

void JournalSeeds() {
  const TFuzzBase& base = FuzzBase();
  const uint64_t rootData = base.Folders[0].DataBlocks[0];
  Write("journal", "empty", JournalOf({}));
  Write("journal", "one-group", JournalOf({{JournalFormat::rsJournaled, {rootData, base.BlockBitmapStart}}}));
  Write("journal", "written-and-pending",
        JournalOf({{JournalFormat::rsWritten, {base.InodeBitmapStart}},
                   {JournalFormat::rsJournaled, {base.Inodes[1], base.Folders[1].DataBlocks[0]}}}));
}

// Each number as the 64-bit little-endian value the structures store.
void WriteDictionary() {
  const TFuzzBase& base = FuzzBase();
  std::vector<uint64_t> numbers = base.Inodes;
  numbers.insert(numbers.end(), base.FragmentedBlocks.begin(), base.FragmentedBlocks.end());
  for (const TFuzzFolder& folder : base.Folders)
    numbers.insert(numbers.end(), folder.DataBlocks.begin(), folder.DataBlocks.end());
  numbers.insert(numbers.end(), {base.BlockBitmapStart, base.InodeBitmapStart, base.JournalStart});
  std::ofstream dictionary(folder / "engine.dict");
  dictionary << "# Inodes and blocks of the fuzz base, written by engine_fuzz_seeds.\n";
  for (uint64_t number : numbers) {
    dictionary << "block" << number << "=\"";
    for (int i = 0; i < 8; ++i) {
      char byte[5];
      std::snprintf(byte, sizeof byte, "\\x%02x", static_cast<unsigned>((number >> (8 * i)) & 0xFF));
      dictionary << byte;
    }
    dictionary << "\"\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
    return 1;
  }
  folder = argv[1];
  WriteDictionary();
  SuperblockSeeds();
  Write("bitmaps", "valid", PlainOf(BitmapSections()));
  JournalSeeds();
  for (size_t i = 0; i < FuzzBase().Inodes.size(); ++i)
    Write("inode", "inode" + std::to_string(i), PlainOf(InodeSections(i), static_cast<uint8_t>(i)));
  Write("extents", "fragmented", PlainOf(ExtentSections()));
  for (size_t i = 0; i < FuzzBase().Folders.size(); ++i)
    Write("directory", "folder" + std::to_string(i), PlainOf(DirectorySections(i), static_cast<uint8_t>(i)));
  return 0;
}
