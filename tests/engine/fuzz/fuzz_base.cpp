/*
 * Builds one encrypted container image per process, finds where its structures lie, and offers
 * these places as sections for fuzz inputs to fill. State runs Build on first use: the engine
 * writes a small tree, the image is moved to a fixed master key, and TLayoutReader walks the raw
 * blocks to note the inodes, folders and extent blocks. The section functions turn those notes
 * into block numbers and byte counts. StorePlain then lays input bytes over a block's plain data
 * and puts it, encrypted again, into a container.
 */
#include "fuzz_base.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/bcrypto_module.h"
#include "engine/bitmap_format.h"
#include "engine/block.h"
#include "engine/directory_format.h"
#include "engine/efilesystem.h"
#include "engine/efs_handle_raii.h"
#include "engine/inode_format.h"
#include "engine/superblock.h"
#include "engine/superblock_format.h"
#include "memory_container.h"
#include "test_volume.h"

namespace EFS::Testing {

namespace {

// Must hold the fragmented file and its spacer side by side, 2 * 610 = 1220 blocks, besides the
// other files, the bitmaps and the journal.
constexpr uint64_t kBlocks = 2400;
constexpr int kFragments = 610;  // more than 600 extents need two extent blocks
constexpr int kNotes = 12;       // a directory file of two blocks
// Journal blocks an input fills: the header and the records and entries of a few groups.
constexpr uint64_t kJournalInputBlocks = 16;
// Entries of the index block an input fills: more extent blocks than the file has.
constexpr size_t kIndexInputEntries = 8;

const uint8_t* PassphraseBytes() { return reinterpret_cast<const uint8_t*>(kFuzzPassphrase.data()); }
uint16_t PassphraseLength() { return static_cast<uint16_t>(kFuzzPassphrase.size()); }

// Creates the file on the first call and extends it on later ones, which lets BuildImage grow two
// files in turns.
void Append(TEFilesystem& fs, const WideString& path, const std::string& bytes) {
  TEFSFileHandleRAII file(&fs, fs.Open(path, 0x2A0, 0, fs.Exists(path) ? odOpenExisting : odCreateNew, 0, 0));
  fs.Seek(file.Handle(), 0, skEnd);
  uint64_t written = 0;
  fs.Write(file.Handle(), bytes.data(), bytes.size(), written);
}

std::vector<uint8_t> BuildImage() {
  TMemoryContainer container(kBlocks * kFuzzBlockSize);
  TEFilesystem fs;
  TBlockManagerSettings settings = FastSettings();
  settings.SynchronousIO = true;  // the same layout, built sooner
  fs.SetBlockManagerSettings(settings);
  fs.Init();
  fs.Format(&container, kFuzzBlockSize, PassphraseBytes(), PassphraseLength());
  fs.MakeDir(u"/Public");
  fs.MakeDir(u"/Private");
  fs.MakeDir(u"/Private/docs");
  Append(fs, u"/Public/readme.txt", std::string(100, 'r'));
  Append(fs, u"/Public/big.bin", std::string(40000, 'b'));
  for (int i = 0; i < kNotes; ++i)
    Append(fs, u"/Private/docs/note" + Platform::FromUtf8(std::to_string(i)), std::string(300 + i, 'n'));
  // Written in turns with a spacer, each block of the file is an extent of its own.
  for (int i = 0; i < kFragments; ++i) {
    Append(fs, u"/Private/fragmented", std::string(kFuzzBlockSize, 'f'));
    Append(fs, u"/Private/spacer", std::string(kFuzzBlockSize, 's'));
  }
  // Frees the blocks between the fragments. It has to wait until the last fragment is written, or
  // new fragments could fill the gaps and join up into longer extents.
  fs.Remove(u"/Private/spacer");
  // The image is copied only after the unmount, so it shows the volume as a finished unmount
  // leaves it.
  fs.Unmount();
  return container.Image();
}

// A copy of the block as it is stored, with nothing decrypted. The number must lie within the
// image, as no bound is checked.
std::vector<uint8_t> RawBlock(const std::vector<uint8_t>& image, uint64_t number) {
  const auto first = image.begin() + static_cast<std::ptrdiff_t>(number * kFuzzBlockSize);
  return std::vector<uint8_t>(first, first + kFuzzBlockSize);
}

// The master key of an image, for the plain data of its blocks.
std::unique_ptr<TBCryptoModule> KeyOf(const std::vector<uint8_t>& image) {
  auto crypto = std::make_unique<TBCryptoModule>();
  crypto->SetPassphrase(PassphraseBytes(), PassphraseLength());
  TSuperblock superblock;
  TWrappedKey key{};
  // The superblock is loaded from its stored bytes without DecryptBlock, so the wrapped key can be
  // had before there is a key to decrypt with. Load hands it out through its second argument.
  superblock.Load(RawBlock(image, SuperblockFormat::kSuperblockBlock), key);
  crypto->SetWrappedKey(key.data(), static_cast<uint16_t>(key.size()));
  return crypto;
}

// Follows inodes and directories through the stored blocks of an image with the format decoders
// alone, without mounting it. It keeps references, so the image and the crypto module must outlive
// it.
class TLayoutReader {
 public:
  TLayoutReader(const std::vector<uint8_t>& image, TBCryptoModule& crypto) : image_(image), crypto_(crypto) {}

  std::vector<uint8_t> Plain(uint64_t number) const {
    TBlock block(kFuzzBlockSize, number);
    std::memcpy(block.Buffer(), image_.data() + number * kFuzzBlockSize, kFuzzBlockSize);
    // The stored bytes were copied in by hand, so the block has to be marked as encrypted before
    // it is decrypted. The image itself stays unchanged.
    block.SetFlags(bfEncrypted);
    crypto_.DecryptBlock(block);
    return std::vector<uint8_t>(block.Buffer(), block.Buffer() + kFuzzBlockSize);
  }

  static InodeFormat::InodeHeader HeaderOf(const std::vector<uint8_t>& record) {
    return InodeFormat::DecodeHeader(std::span(record).first<InodeFormat::kHeaderSize>());
  }

  // The blocks of an inode's direct extents, in file order.
  std::vector<uint64_t> DataBlocksOf(uint64_t inode) const {
    using namespace InodeFormat;
    // An inode number is used directly as the number of the block that holds its record.
    const std::vector<uint8_t> record = Plain(inode);
    std::vector<uint64_t> blocks;
    const auto area = std::span(record).subspan<kHeaderSize, kDirectExtentBytes>();
    // Extents beyond the direct ones are not followed, so a file with more of them, such as the
    // fragmented one, gives only its first blocks. An extent that starts at block 50 with a count
    // of 3 adds 50, 51 and 52.
    for (size_t i = 0; i < std::min<size_t>(HeaderOf(record).extentCount, kDirectExtents); ++i) {
      const ExtentRecord extent = DecodeDirectExtent(area, i);
      for (uint64_t b = 0; b < extent.blockCount; ++b) blocks.push_back(extent.firstBlock + b);
    }
    return blocks;
  }

  // The inode of a name in a folder, read from the folder's directory file.
  uint64_t ChildInode(uint64_t folder, std::u16string_view name) const {
    using namespace DirectoryFormat;
    // The blocks are joined into one run, because RecordOffset counts from the start of the
    // directory file and not of a block.
    std::vector<uint8_t> data;
    for (uint64_t block : DataBlocksOf(folder)) {
      const std::vector<uint8_t> plain = Plain(block);
      data.insert(data.end(), plain.begin(), plain.end());
    }
    for (uint64_t k = 0; RecordOffset(k) + kRecordSize <= data.size(); ++k) {
      const DirRecord record = DecodeRecord(std::span(data).subspan(RecordOffset(k)).first<kRecordSize>());
      // A record not in use is passed over even if its name matches, since its inode need not
      // belong to that name any more.
      if (record.inUse && record.name == name) return record.inode;
    }
    // Ends the build at once if the tree lacks a name that Build expects, instead of going on with
    // a wrong inode.
    throw std::runtime_error("the fuzz base lacks an entry");
  }

 private:
  const std::vector<uint8_t>& image_;
  TBCryptoModule& crypto_;
};

// Puts the image under a master key that is the same in every process, so that a kept input
// that holds the wrapped key (a superblock) fits the base of any run.
void UseFixedKey(std::vector<uint8_t>& image) {
  // This is the key in its wrapped form, as a superblock stores it. Changing a byte, or the
  // passphrase, changes the base, and superblock inputs kept from earlier runs no longer fit it.
  static constexpr std::array<uint8_t, SuperblockFormat::kWrappedKeySize> kFixedWrappedKey{
      0x4b, 0x65, 0x6c, 0x76, 0x61, 0x6e, 0x65, 0x20, 0x66, 0x75, 0x7a, 0x7a, 0x20, 0x62, 0x61, 0x73,
      0x65, 0x20, 0x6b, 0x65, 0x79, 0x2c, 0x20, 0x66, 0x69, 0x78, 0x65, 0x64, 0x2e, 0x2e, 0x2e, 0x21};
  // Must be read before the loop at the end puts the fixed key into the superblocks, as the old
  // key is then gone from the image.
  const std::unique_ptr<TBCryptoModule> random = KeyOf(image);
  TBCryptoModule fixed;
  fixed.SetPassphrase(PassphraseBytes(), PassphraseLength());
  fixed.SetWrappedKey(kFixedWrappedKey.data(), static_cast<uint16_t>(kFixedWrappedKey.size()));
  const uint64_t blocks = image.size() / kFuzzBlockSize;
  // Starts past both superblocks, which only get their key replaced below. Every other block is
  // decrypted with the old key and encrypted with the new one, whether the volume uses it or not,
  // so the whole image stays under a single key.
  for (uint64_t number = SuperblockFormat::kBackupSuperblockBlock + 1; number < blocks; ++number) {
    TBlock block(kFuzzBlockSize, number);
    uint8_t* stored = image.data() + number * kFuzzBlockSize;
    std::memcpy(block.Buffer(), stored, kFuzzBlockSize);
    block.SetFlags(bfEncrypted);
    random->DecryptBlock(block);
    fixed.EncryptBlock(block);
    std::memcpy(stored, block.Buffer(), kFuzzBlockSize);
  }
  // The wrapped key follows the superblock image and a length field. The length is left as it
  // stands, which fits because the fixed key has the full kWrappedKeySize. Both copies get the
  // key, so that either one opens the volume.
  constexpr size_t kKeyOffset = SuperblockFormat::kImageSize + SuperblockFormat::kWrappedKeyLengthSize;
  for (uint64_t number : {SuperblockFormat::kSuperblockBlock, SuperblockFormat::kBackupSuperblockBlock})
    std::copy(kFixedWrappedKey.begin(), kFixedWrappedKey.end(),
              image.begin() + static_cast<std::ptrdiff_t>(number * kFuzzBlockSize + kKeyOffset));
}

// The image's notes together with the crypto module that holds its master key, kept so that later
// calls can decrypt and encrypt blocks without unwrapping the key again.
struct TBaseState {
  TFuzzBase Base;
  std::unique_ptr<TBCryptoModule> Crypto;
};

TBaseState Build() {
  TBaseState state;
  TFuzzBase& base = state.Base;
  base.Image = BuildImage();
  UseFixedKey(base.Image);
  // Taken after UseFixedKey, as the superblock read here must already carry the fixed key. The
  // reader below refers to this module and to the image, so neither may be replaced while it is in
  // use.
  state.Crypto = KeyOf(base.Image);
  const TLayoutReader reader(base.Image, *state.Crypto);

  TSuperblock superblock;
  TWrappedKey key{};
  superblock.Load(RawBlock(base.Image, SuperblockFormat::kSuperblockBlock), key);
  base.BlockBitmapStart = superblock.BlockBitmapStart();
  base.InodeBitmapStart = superblock.InodeBitmapStart();
  base.BitmapBlocks = superblock.BitmapBlocks();
  base.JournalStart = superblock.JournalStart();

  const uint64_t root = superblock.RootInode();
  const uint64_t publicFolder = reader.ChildInode(root, u"Public");
  const uint64_t privateFolder = reader.ChildInode(root, u"Private");
  const uint64_t docs = reader.ChildInode(privateFolder, u"docs");
  const uint64_t fragmented = reader.ChildInode(privateFolder, u"fragmented");
  // InodeSections picks from this list by position, from 0 for the root to 6 for the fragmented
  // file, so a new entry belongs at the end.
  base.Inodes = {root,
                 publicFolder,
                 privateFolder,
                 docs,
                 reader.ChildInode(publicFolder, u"readme.txt"),
                 reader.ChildInode(publicFolder, u"big.bin"),
                 fragmented};
  // DirectorySections picks by position here too: 0 is the root and 1 the docs folder.
  for (uint64_t folder : {root, docs}) base.Folders.push_back({folder, reader.DataBlocksOf(folder)});

  const InodeFormat::InodeHeader header = TLayoutReader::HeaderOf(reader.Plain(fragmented));
  // ExtentSections counts on this order: the inode first, then its index block, then the extent
  // blocks that the index names, in index order.
  base.FragmentedBlocks = {fragmented, header.indexBlock};
  const std::vector<uint8_t> index = reader.Plain(header.indexBlock);
  for (size_t i = 0; i < header.extensionBlockCount; ++i)
    base.FragmentedBlocks.push_back(InodeFormat::DecodeIndexEntry(
        std::span(index).subspan(i * InodeFormat::kIndexEntrySize).first<InodeFormat::kIndexEntrySize>()));
  return state;
}

// A static local is built on the first call, once even if several threads call together, and lives
// until the process ends. References into it therefore stay valid, and later inputs do not pay for
// the build.
const TBaseState& State() {
  static const TBaseState state = Build();
  return state;
}

}  // namespace

const TFuzzBase& FuzzBase() { return State().Base; }

std::vector<TSection> BitmapSections() {
  const TFuzzBase& base = FuzzBase();
  const uint64_t totalBlocks = base.Image.size() / kFuzzBlockSize;
  std::vector<TSection> sections;
  for (uint64_t start : {base.BlockBitmapStart, base.InodeBitmapStart}) {
    // Cuts a bitmap into whole blocks and a shorter last one, so that an input fills only bytes
    // that belong to the bitmap. Two and a half blocks of bits give two full sections and one of
    // half a block. Both bitmaps have the same length, as each is sized by the total number of
    // blocks.
    for (uint64_t left = BitmapFormat::ByteSizeFor(totalBlocks), block = start; left > 0; ++block) {
      sections.push_back({block, static_cast<size_t>(std::min(left, kFuzzBlockSize))});
      left -= sections.back().Bytes;
    }
  }
  return sections;
}

std::vector<TSection> JournalSections() {
  std::vector<TSection> sections;
  for (uint64_t i = 0; i < kJournalInputBlocks; ++i) sections.push_back({FuzzBase().JournalStart + i, kFuzzBlockSize});
  return sections;
}

// Covers only the record at the start of the inode's block. A position outside the list makes at()
// throw.
std::vector<TSection> InodeSections(size_t inode) { return {{FuzzBase().Inodes.at(inode), InodeFormat::kRecordSize}}; }

// Gives the inode record, the start of the index block and then each extent block, so one input
// can change all levels of the fragmented file's extent map together.
std::vector<TSection> ExtentSections() {
  const std::vector<uint64_t>& blocks = FuzzBase().FragmentedBlocks;
  std::vector<TSection> sections{{blocks[0], InodeFormat::kRecordSize},
                                 {blocks[1], kIndexInputEntries * InodeFormat::kIndexEntrySize}};
  for (size_t i = 2; i < blocks.size(); ++i) sections.push_back({blocks[i], InodeFormat::kExtentBlockBytes});
  return sections;
}

std::vector<TSection> DirectorySections(size_t folder) {
  std::vector<TSection> sections;
  for (uint64_t block : FuzzBase().Folders.at(folder).DataBlocks) sections.push_back({block, kFuzzBlockSize});
  return sections;
}

// Reads from the base image, so changes that StorePlain made in a container do not show here.
std::vector<uint8_t> BasePlainBlock(uint64_t number) {
  return TLayoutReader(State().Base.Image, *State().Crypto).Plain(number);
}

// Starts from the base's plain block and lays the bytes over its beginning: an input of 10 bytes
// changes bytes 0 to 9 and keeps the rest, and one longer than a block is cut off. A second call
// for the same block starts from the base again and so drops what the first one stored.
void StorePlain(TMemoryContainer& container, uint64_t number, std::span<const uint8_t> bytes) {
  TBlock block(kFuzzBlockSize, number);
  const std::vector<uint8_t> plain = BasePlainBlock(number);
  std::memcpy(block.Buffer(), plain.data(), plain.size());
  std::memcpy(block.Buffer(), bytes.data(), std::min<size_t>(bytes.size(), kFuzzBlockSize));
  State().Crypto->EncryptBlock(block);
  container.OverwriteRaw(number * kFuzzBlockSize,
                         std::vector<uint8_t>(block.Buffer(), block.Buffer() + kFuzzBlockSize));
}

}  // namespace EFS::Testing
