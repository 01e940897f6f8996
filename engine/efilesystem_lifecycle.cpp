// The life cycle of a file system: set-up, format, mount, unmount, and the current folder and
// root of its name space.
#include <exception>

#include "engine/bcrypto_module.h"
#include "engine/bitmap_format.h"
#include "engine/block_manager.h"
#include "engine/dentry.h"
#include "engine/efilesystem.h"
#include "engine/efilesystem_find.h"
#include "engine/efilesystem_transaction.h"
#include "engine/inode.h"
#include "engine/inode_manager.h"
#include "engine/journal.h"
#include "engine/layout_checks.h"
#include "engine/open_file.h"
#include "engine/superblock_format.h"

namespace EFS {

namespace {

constexpr uint16_t kMasterKeySize = 32;
// The root folder needs its inode and one block of directory data.
constexpr uint64_t kRootFolderBlocks = 2;

uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

// Whether a container of this many blocks holds the superblocks, both bitmaps, the journal and
// the root folder, and whether its bitmaps fit the streams the superblock can describe.
bool LayoutFits(uint64_t totalBlocks, uint64_t blockSize) {
  const uint64_t bitmapBlocks = CeilDiv(BitmapFormat::ByteSizeFor(totalBlocks), blockSize);
  if (bitmapBlocks > SuperblockFormat::kMaxBitmapBlocks) return false;
  const uint64_t needed = 2 + 2 * bitmapBlocks + SuperblockFormat::kJournalBlocks + kRootFolderBlocks;
  return totalBlocks >= needed;
}

// A superblock that counts more blocks than the container holds is damaged; its bitmaps alone
// could claim hundreds of megabytes.
void RequireFitsContainer(const TSuperblock& superblock, IContainer& container) {
  const uint64_t containerBlocks = static_cast<uint64_t>(container.GetSize()) / superblock.BlockSize();
  if (superblock.TotalBlocks() > containerBlocks) throw EFIntegrityException();
}

}  // namespace

TEFilesystem::TEFilesystem() = default;

TEFilesystem::~TEFilesystem() { Discard(); }

void TEFilesystem::SetBlockManagerSettings(const TBlockManagerSettings& settings) {
  TCritGuard guard(lock_);
  settings_ = settings;
}

void TEFilesystem::Discard() {
  // Records first: they count in their dentries and pin their inodes.
  fileHandles_.clear();
  findHandles_.clear();
  currentDir_ = root_ = nullptr;
  realRoot_.reset();
  inodeManager_.reset();
  // Stops the worker threads without writing anything more to the container.
  blockManager_.reset();
  cryptoModule_.reset();
  mounted_ = false;
  unloadAt_ = 0;
}

void TEFilesystem::Init() {
  Discard();
  findHandleCounter_ = 0;
  fileHandleCounter_ = 0;
  blockManager_ = std::make_unique<TBlockManager>(nullptr, settings_);
  inodeManager_ = std::make_unique<TInodeManager>(blockManager_.get());
  cryptoModule_ = std::make_unique<TBCryptoModule>();
}

bool TEFilesystem::IsMounted() const {
  TCritGuard guard(lock_);
  return mounted_;
}

void TEFilesystem::Format(IContainer* container, uint16_t blockSize, const uint8_t* passphrase,
                          uint16_t passphraseLength) {
  TCritGuard guard(lock_);
  if (!container) throw IOErr();
  if (blockSize == 0 || blockSize % 1024 != 0) throw Err(FilesystemErrors::kBadBlockSize);
  const int64_t size = container->GetSize();
  if (size <= 2 * int64_t{blockSize} || size % blockSize != 0) throw Err(FilesystemErrors::kBadContainerSize);
  const uint64_t totalBlocks = static_cast<uint64_t>(size) / blockSize;
  if (!LayoutFits(totalBlocks, blockSize)) throw Err(FilesystemErrors::kBadContainerSize);
  if (mounted_ || !blockManager_) Init();

  try {
    cryptoModule_->SetPassphrase(passphrase, passphraseLength);
    cryptoModule_->GenerateMasterKey(kMasterKeySize);
    blockManager_->InitSuperblock(blockSize, totalBlocks, *cryptoModule_);
    blockManager_->CreateBitmaps();

    TFsTransaction transaction(*blockManager_);
    blockManager_->AllocateLayout();
    blockManager_->SetContainer(container);
    blockManager_->SetCryptoModule(cryptoModule_.get());
    blockManager_->StartThreads();
    inodeManager_->SetInodeBitmap(blockManager_->GetInodeBitmap());

    NewDirectory(transaction, u"/", nullptr);
    currentDir_ = root_;
    blockManager_->Superblock().SetMounted(true);
    blockManager_->WriteSuperblock();
    blockManager_->FlushBitmaps();
    transaction.Commit();
    // The superblock already says "mounted": until the new layout is in the journal, a power cut
    // would leave a container that no mount can read.
    blockManager_->Journal().Flush();
    mounted_ = true;
  } catch (...) {
    Discard();
    throw;
  }
}

void TEFilesystem::Mount(IContainer* container, const uint8_t* passphrase, uint16_t passphraseLength) {
  TCritGuard guard(lock_);
  if (!container) throw IOErr();
  if (mounted_ || !blockManager_) Init();

  bool replayed = false;
  bool recoveryFailed = false;
  try {
    cryptoModule_->SetPassphrase(passphrase, passphraseLength);
    blockManager_->SetContainer(container);
    blockManager_->SetCryptoModule(cryptoModule_.get());
    blockManager_->StartThreads();
    try {
      blockManager_->ReadSuperblock();
      RequireFitsContainer(blockManager_->Superblock(), *container);
      RequireLayoutInside(blockManager_->Superblock());
    } catch (const EFIntegrityException&) {
      blockManager_->ReadBackupSuperblock();
      RequireFitsContainer(blockManager_->Superblock(), *container);
      RequireLayoutInside(blockManager_->Superblock());
    }
    blockManager_->CreateBitmaps();
    blockManager_->LoadBitmaps();
    // The bitmaps' bits are checked once the root proved the key: under a wrong key they are
    // noise, and their check would blame the layout for it.
    inodeManager_->SetInodeBitmap(blockManager_->GetInodeBitmap());

    // A wrong passphrase shows as a journal header that does not decrypt: nothing is written.
    try {
      replayed = blockManager_->Recover();
    } catch (const TBlockManager::RecoverFail&) {
      recoveryFailed = true;
    }
    if (replayed) blockManager_->LoadBitmaps();

    // The root folder, decrypted and read, proves the key before the first write of the mount.
    TInode* rootInode = inodeManager_->GetInode(blockManager_->Superblock().RootInode());
    realRoot_ = std::make_unique<TDentry>(rootInode, nullptr, u"/", 0);
    inodeManager_->ReleaseInode(rootInode);
    RequireLayoutInUse(*blockManager_);
    root_ = currentDir_ = realRoot_.get();
    LoadDirectory(root_);

    blockManager_->Superblock().SetMounted(true);
    blockManager_->WriteSuperblock();
    mounted_ = true;
  } catch (...) {
    Discard();
    throw;
  }
  if (recoveryFailed) throw RecoverErr(FilesystemErrors::kNotRecovered);
  if (replayed) throw RecoverErr(FilesystemErrors::kRecovered);
}

void TEFilesystem::Unmount() {
  TCritGuard guard(lock_);
  if (!mounted_) return;
  // Handles still open become invalid; their records go without further writes.
  fileHandles_.clear();
  findHandles_.clear();
  std::exception_ptr failure;
  try {
    blockManager_->Unmount();
  } catch (...) {
    failure = std::current_exception();
  }
  Discard();
  if (failure) std::rethrow_exception(failure);
}

void TEFilesystem::Flush() {
  TCritGuard guard(lock_);
  if (mounted_) blockManager_->Journal().Flush();
}

void TEFilesystem::ChangeDir(const WideString& path) {
  TCall call(*this);
  currentDir_ = RequireFolder(PreparePath(path));
  unloadAt_ = 0;
}

WideString TEFilesystem::ResolvePath(const WideString& path) {
  TCall call(*this);
  return PreparePath(path);
}

WideString TEFilesystem::GetCurrentDir() {
  TCall call(*this);
  return FullPath(currentDir_);
}

void TEFilesystem::SetRootDir(const WideString& path) {
  TCall call(*this);
  TDentry* folder = RequireFolder(PreparePath(path));
  // The tree stays whole and owned by the real root, so that entries opened before keep their
  // open counts where every later operation looks; only the walk, ".." and FullPath stop here.
  root_ = folder;
  currentDir_ = root_;
  unloadAt_ = 0;
}

}  // namespace EFS
