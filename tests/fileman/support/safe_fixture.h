#pragma once
// A TFileMan over a real container file, freshly formatted and mounted for each test, with its
// boxes answered by a script. Helpers put files into the safe and read them back through the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/container_tools.h"
#include "engine/winfile_container.h"
#include "fileman/fileman.h"
#include "fileman/support/qt_printers.h"
#include "fileman/support/scripted_prompt.h"

namespace FileManTesting {

class SafeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Closes the log, unmounts and mounts the same container again with a new TFileMan.
  void Remount();
  // Ends the current TFileMan as its owner does: log closed, engine unmounted, container closed.
  void Unmount();
  void Mount();
  // Sets up the current engine and mounts it on the open container.
  void MountEngine();

  EFS::TEFilesystem& Engine() { return *fileMan->Filesystem; }
  // A new file with the given contents, attribute word and modification time.
  void PutFile(const WideString& path, uint64_t size, int32_t modified = 1000000000, uint16_t attributes = EFS::eaFile);
  // The whole file, read through the engine.
  std::vector<uint8_t> ReadSafeFile(const WideString& path);
  // Writes bytes at an offset of an existing file.
  void PatchSafeFile(const WideString& path, uint64_t offset, const std::vector<uint8_t>& bytes);

  std::unique_ptr<EFS::Testing::TTempContainerFile> containerFile;
  EFS::TWinfileContainer container;
  std::unique_ptr<TFileMan> fileMan;
  TScriptedPrompt prompt;

 private:
  void PrepareFileMan();
  void InitEngine();
};

}  // namespace FileManTesting
