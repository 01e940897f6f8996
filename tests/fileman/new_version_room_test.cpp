// A new version in a nearly full safe, over a real container: one that fits beside the old
// version is staged, one that fits only in the old version's place is written over it, and one
// that fits nowhere is refused with the file manager's own message before anything changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/efilesystem.h"
#include "fileman/support/host_ops_fixture.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kOldSize = 6 * kMiB;
constexpr uint64_t kFreeLeft = 2 * kMiB;

struct TRoomCase {
  const char* name;
  uint64_t newSize;
  bool fits;
};

// Old version 6 MiB, about 2 MiB free: only the smallest new version fits beside the old one.
const TRoomCase kRoomCases[] = {
    {"fits beside the old version", 1 * kMiB, true},
    {"smaller than the old version", 4 * kMiB, true},
    {"as large as the old version", kOldSize, true},
    {"larger, but fits in the old version's place", 7 * kMiB, true},
    {"fits nowhere", 9 * kMiB, false},
};

class NewVersionRoomTest : public HostOpsTest {
 protected:
  // The target with its old version, and a filler that leaves about kFreeLeft free.
  void NearlyFullSafe() {
    if (Engine().Exists(u"/filler")) Engine().Remove(u"/filler");
    if (Engine().Exists(u"/target.bin")) Engine().Remove(u"/target.bin");
    PutSafeBytes(u"/target.bin", Pattern(kOldSize, 1));
    PutSafeBytes(u"/filler", std::vector<uint8_t>(FreeBytes() - kFreeLeft - 4 * 4096, 0));
    ASSERT_GE(FreeBytes(), kFreeLeft);
    ASSERT_LT(FreeBytes(), kFreeLeft + 16 * 4096);
  }

  // Runs one replacement per case; the action, told whether it should succeed, returns the failure
  // text, empty on success.
  void CheckEveryCase(const std::function<std::string(const std::vector<uint8_t>&, bool)>& replace,
                      const std::string& noSpaceText) {
    for (const TRoomCase& c : kRoomCases) {
      SCOPED_TRACE(c.name);
      NearlyFullSafe();
      const uint64_t freeBefore = FreeBytes();
      const std::vector<uint8_t> newVersion = Pattern(c.newSize, 2);
      const std::string failure = replace(newVersion, c.fits);
      if (c.fits) {
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(ReadSafeFile(u"/target.bin") == newVersion) << "the new version, whole";
      } else {
        EXPECT_EQ(failure, noSpaceText);
        EXPECT_TRUE(ReadSafeFile(u"/target.bin") == Pattern(kOldSize, 1)) << "the old version, untouched";
        EXPECT_EQ(FreeBytes(), freeBefore);
      }
      EXPECT_EQ(SafeNames(u"/"), (std::vector<std::u16string>{u"filler", u"target.bin"})) << "no staging file left";
    }
  }
};

TEST_F(NewVersionRoomTest, UploadWithOverwrite) {
  CheckEveryCase(
      [this](const std::vector<uint8_t>& bytes, bool fits) {
        WriteHostFile(host / "target.bin", bytes);
        const size_t boxes = BoxTexts().size();
        prompt.Answer({TPromptButton::Yes});
        if (!fits) prompt.Answer({TPromptButton::OK});
        fileMan->UploadItems({host.Q("target.bin")});
        const std::vector<std::string> texts = BoxTexts();
        // The overwrite question comes first; a failure box follows it.
        return texts.size() > boxes + 1 ? texts.back() : std::string();
      },
      "Error Copying " + (host / "target.bin") + " to /target.bin\nNo more free space available");
}

TEST_F(NewVersionRoomTest, WriteBack) {
  CheckEveryCase(
      [this](const std::vector<uint8_t>& bytes, bool) {
        WriteHostFile(host / "edited.bin", bytes);
        try {
          fileMan->UpdateFromDisk(host.Q("edited.bin"), QStringLiteral("/target.bin"));
        } catch (const TFileMan::ENoSpaceErr& error) {
          return "no space: " + QString::fromStdU16String(error.Message).toStdString();
        } catch (const TFileMan::Err& error) {
          return QString::fromStdU16String(error.Message).toStdString();
        } catch (const EFS::EFException& error) {
          return QString::fromStdU16String(error.Message).toStdString();
        }
        return std::string();
      },
      "no space: No more free space available");
}

}  // namespace
