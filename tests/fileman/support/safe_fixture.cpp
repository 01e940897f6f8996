/*
 * Builds and takes down a formatted safe with a TFileMan over it for each test. SetUp() formats a
 * new container, while Mount() opens the existing one again with its contents, and both go through
 * PrepareFileMan() and InitEngine(). Engine() dereferences fileMan, so no engine helper may run
 * between Unmount() and Mount().
 */
#include "fileman/support/safe_fixture.h"

#include <chrono>

#include "engine/block_manager_settings.h"
#include "engine/efs_handle_raii.h"
#include "fileman/support/gui_application.h"

namespace FileManTesting {

namespace {

// 32 MiB of blocks: room for the 4 MiB journal, the 5 MiB audit log and some files.
constexpr uint64_t kContainerBlocks = 8192;
// sizeof counts the closing zero as part of the key, so Format() and Mount() must both pass it
// that way.
constexpr uint8_t kKey[] = "file manager test key";
constexpr uint16_t kAccessReadWrite = 0x7E0;

}  // namespace

void SafeTest::SetUpTestSuite() { EnsureGuiApplication(); }

void SafeTest::SetUp() {
  containerFile = std::make_unique<EFS::Testing::TTempContainerFile>(kContainerBlocks);
  container.Mount(EFS::IContainer::kModeReadWrite, containerFile->WidePath());
  PrepareFileMan();
  InitEngine();
  Engine().Format(&container, 4096, kKey, sizeof kKey);
  fileMan->Mounted = true;
}

void SafeTest::TearDown() {
  Unmount();
  // Checked after Unmount(), so answers used while closing count as well.
  EXPECT_TRUE(prompt.ScriptUsed()) << "scripted answers left over";
}

void SafeTest::PrepareFileMan() {
  fileMan = std::make_unique<TFileMan>();
  fileMan->Prompt = &prompt;
}

void SafeTest::InitEngine() {
  // No pause after the threads start, and journal groups handed over at once.
  EFS::TBlockManagerSettings settings;
  settings.StartPause = std::chrono::milliseconds(0);
  settings.Journal.HandOverInterval = std::chrono::milliseconds(0);
  settings.Journal.WriterWait = std::chrono::milliseconds(50);
  Engine().SetBlockManagerSettings(settings);
  Engine().Init();
}

void SafeTest::Unmount() {
  // Lets TearDown() follow a test that has already called Unmount() itself.
  if (!fileMan) return;
  // The log is a file inside the safe, so it is closed while the engine is still mounted; the
  // container goes last, after its user.
  fileMan->CloseLog();
  fileMan->Mounted = false;
  if (Engine().IsMounted()) Engine().Unmount();
  fileMan.reset();
  container.Close();
}

// Expects Unmount() to have run. The log stays closed, so a test that needs it calls OpenLog()
// again.
void SafeTest::Mount() {
  container.Mount(EFS::IContainer::kModeReadWrite, containerFile->WidePath());
  PrepareFileMan();
  MountEngine();
}

void SafeTest::MountEngine() {
  InitEngine();
  Engine().Mount(&container, kKey, sizeof kKey);
  fileMan->Mounted = true;
}

void SafeTest::Remount() {
  Unmount();
  Mount();
}

void SafeTest::PutFile(const WideString& path, uint64_t size, int32_t modified, uint16_t attributes) {
  const uint64_t handle = Engine().Open(path, kAccessReadWrite, 1, EFS::odCreateNew, attributes, 0);
  EFS::TEFSFileHandleRAII guard(&Engine(), handle);
  // Every byte is the same, so a misplaced piece would not show; this suits tests that look at
  // size, times or attributes.
  const std::vector<uint8_t> bytes(size, 0x5A);
  uint64_t written = 0;
  if (size > 0) Engine().Write(handle, bytes.data(), bytes.size(), written);
  ASSERT_EQ(written, size);
  ASSERT_TRUE(Engine().SetTimes(handle, modified, modified, modified));
}

std::vector<uint8_t> SafeTest::ReadSafeFile(const WideString& path) {
  const uint64_t handle = Engine().Open(path, kAccessReadWrite, 1, EFS::odOpenExisting, EFS::eaFile, 0);
  EFS::TEFSFileHandleRAII guard(&Engine(), handle);
  uint64_t size = 0;
  Engine().GetSize(handle, size);
  std::vector<uint8_t> bytes(size);
  uint64_t read = 0;
  if (size > 0) Engine().Read(handle, bytes.data(), size, read);
  EXPECT_EQ(read, size);
  return bytes;
}

void SafeTest::PatchSafeFile(const WideString& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  const uint64_t handle = Engine().Open(path, kAccessReadWrite, 1, EFS::odOpenExisting, EFS::eaFile, 0);
  EFS::TEFSFileHandleRAII guard(&Engine(), handle);
  // The write starts at the handle's position, so the seek must come first.
  Engine().Seek(handle, static_cast<int64_t>(offset), EFS::skBegin);
  uint64_t written = 0;
  Engine().Write(handle, bytes.data(), bytes.size(), written);
  ASSERT_EQ(written, bytes.size());
}

}  // namespace FileManTesting
