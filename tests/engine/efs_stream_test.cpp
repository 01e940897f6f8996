// TEFStream and the file-handle guard over a mounted file system.
#include <gtest/gtest.h>

#include <memory>

#include "efs_fixture.h"
#include "engine/efs_handle_raii.h"
#include "engine/efstream.h"

namespace EFS::Testing {
namespace {

using namespace FilesystemErrors;

class EfsStream : public TEfsTest {};

TEST_F(EfsStream, OpenModes) {
  WriteFile(u"/f", "x");
  fs_.MakeDir(u"/d");
  // The stream is a temporary inside the lambda, so the constructor is what has to throw.
  ExpectError<TEFilesystem::FileExistsErr>([&] { TEFStream(u"/f", TEFStream::fmCreate, &fs_); }, kFileExists);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { TEFStream(u"/missing", TEFStream::fmOpenRead, &fs_); }, kNoSuchFile);
  ExpectError<TEFilesystem::InvalidFileErr>([&] { TEFStream(u"/d", TEFStream::fmOpenReadWrite, &fs_); },
                                            kNotARegularFile);
  { TEFStream created(u"/new", TEFStream::fmCreate, &fs_); }
  EXPECT_EQ(fs_.GetAttributes(u"/new"), eaFile);
  // Opening in any of the three modes leaves the content alone: the file keeps its one byte.
  for (uint16_t mode : {TEFStream::fmOpenRead, TEFStream::fmOpenWrite, TEFStream::fmOpenReadWrite}) {
    TEFStream stream(u"/f", mode, &fs_);
    EXPECT_EQ(stream.Size(), 1);
  }
}

TEST_F(EfsStream, ReadsWritesAndSeeksThroughTheHandle) {
  auto stream = std::make_unique<TEFStream>(u"/f", TEFStream::fmCreate, &fs_);
  EXPECT_EQ(stream->Write("0123456789", 10), 10);
  EXPECT_EQ(stream->Position(), 10);
  // Seek returns the new position: 4 back from the end at 10 is 6. The read after it asks for 8
  // bytes and gets the 4 that remain.
  EXPECT_EQ(stream->Seek(int64_t{-4}, TEFStream::TSeekOrigin::soEnd), 6);
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(stream->Read(buffer, 8), 0) << "at the end";
  EXPECT_EQ(stream->Seek(int64_t{-1}, TEFStream::TSeekOrigin::soBeginning), 10) << "refused: the position stays";
  EXPECT_EQ(stream->Seek(int64_t{1}, TEFStream::TSeekOrigin::soEnd), 10) << "never past the end";
  // The argument types choose between two overloads: int32_t with the soFrom constants, and
  // int64_t with TSeekOrigin as above. The braces fix the type, so both get tested.
  EXPECT_EQ(stream->Seek(int32_t{2}, TEFStream::soFromBeginning), 2);
  EXPECT_EQ(stream->Seek(int32_t{3}, TEFStream::soFromCurrent), 5);
  EXPECT_EQ(stream->Seek(int32_t{-1}, TEFStream::soFromEnd), 9);
  EXPECT_EQ(stream->Size(), 10);
  EXPECT_EQ(stream->Position(), 9) << "asking the size leaves the position";
  stream->SetSize(int32_t{4});
  EXPECT_EQ(stream->Size(), 4);
  stream->SetSize(int64_t{0});
  EXPECT_EQ(stream->Size(), 0);
}

TEST_F(EfsStream, NegativeCountsAndSizesAreRefused) {
  TEFStream stream(u"/f", TEFStream::fmCreate, &fs_);
  stream.Write("abc", 3);
  char buffer[4];
  // The file system below counts in unsigned 64-bit numbers, where -1 would become
  // 18446744073709551615, so a negative count has to be stopped in the stream.
  ExpectError<TEFilesystem::Err>([&] { stream.Read(buffer, -1); }, kOutOfRange, "Read");
  ExpectError<TEFilesystem::Err>([&] { stream.Write(buffer, -2); }, kOutOfRange, "Write");
  ExpectError<TEFilesystem::Err>([&] { stream.SetSize(int32_t{-1}); }, kOutOfRange, "SetSize");
  EXPECT_EQ(stream.Size(), 3);
}

TEST_F(EfsStream, DestroyingTheStreamClosesItsHandle) {
  uint64_t handle = 0;
  {
    TEFStream stream(u"/f", TEFStream::fmCreate, &fs_);
    // Keeps the bare number past the stream's life, to ask the file system about it afterwards.
    handle = stream.Handle();
    ExpectError<TEFilesystem::FileBusyErr>([&] { fs_.Remove(u"/f"); }, kFileBusy);
  }
  uint64_t size = 0;
  // The handle is unknown now, not merely unused, and so the file can be removed.
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.GetSize(handle, size); }, kInvalidHandle);
  EXPECT_TRUE(fs_.Remove(u"/f"));
}

TEST_F(EfsStream, TheHandleGuardClosesAtTheEndOfItsScope) {
  WriteFile(u"/f", "x");
  {
    // The guard takes over the handle just opened; nothing else in the test closes it.
    TEFSFileHandleRAII guard(&fs_, fs_.Open(u"/f", 0, 0, odOpenExisting, 0, 0));
    uint64_t size = 0;
    EXPECT_TRUE(fs_.GetSize(guard.Handle(), size));
  }
  EXPECT_TRUE(fs_.Remove(u"/f")) << "no handle keeps it busy";

  // Also when an error leaves the scope, and that error is the one that arrives.
  WriteFile(u"/g", "y");
  // The guard's destructor runs while the error is on its way to the catch. An exception leaving a
  // destructor at that point would end the process, so closing must not throw. The removal below
  // shows that the handle was closed.
  try {
    TEFSFileHandleRAII guard(&fs_, fs_.Open(u"/g", 0, 0, odOpenExisting, 0, 0));
    throw TEFilesystem::DirNotEmptyErr();
  } catch (const TEFilesystem::DirNotEmptyErr&) {
  }
  EXPECT_TRUE(fs_.Remove(u"/g"));

  // A handle the file system no longer knows goes quietly.
  { TEFSFileHandleRAII stale(&fs_, 999); }
}

}  // namespace
}  // namespace EFS::Testing
