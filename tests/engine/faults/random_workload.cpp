/*
 * Draws one random operation after another and carries it out on a model or on the engine. Next
 * weighs the kinds by what model_ holds, has a draw helper fill in a TOp, applies it to model_ and
 * returns it, so the next draw starts from the changed tree. The other Apply overload runs the
 * same TOp on a file system. The draw helpers rely on Next having checked that there is something
 * to pick from. The draws share one generator, random_, so adding or reordering a draw changes
 * what follows for a given seed.
 */
#include "random_workload.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/efilesystem.h"
#include "engine/efs_handle_raii.h"
#include "platform/wide_string.h"

namespace EFS::Testing {

namespace {

constexpr uint16_t kAccess = 0x2A0;
constexpr size_t kMaxFolders = 24;
constexpr uint32_t kLargeWrite = 48 * 1024;
constexpr uint32_t kSmallWrite = 300;

// The items must not be empty, since size() - 1 would wrap around. Sets and maps have no random
// access, so the iterator is stepped forward to the drawn position.
template <typename Map>
auto PickFrom(const Map& items, std::mt19937_64& random) {
  auto position = items.begin();
  std::advance(position, std::uniform_int_distribution<size_t>(0, items.size() - 1)(random));
  return position;
}

WideString Wide(const std::string& path) { return Platform::FromUtf8(path); }

}  // namespace

// The bytes follow from Salt and Length alone, so the engine and the model get the same data
// without the operation carrying it. The product wraps at 32 bits. A shift of at most 23 leaves a
// full byte of mix, and the last term adds 7 for each 4096 bytes passed, which sets apart
// stretches that would otherwise repeat every 768 bytes. With Salt 0, byte 1 is 131, byte 2 is 262
// - 256 = 6 and byte 4096 is 7.
std::string TOp::Data() const {
  std::string bytes(Length, '\0');
  const uint32_t mix = Salt * 2654435761u;
  for (uint32_t i = 0; i < Length; ++i) bytes[i] = static_cast<char>((mix >> (i % 24)) + i * 131 + i / 4096 * 7);
  return bytes;
}

std::string TOp::Describe() const {
  switch (Kind) {
    case TOpKind::MakeDir:
      return "make folder " + Path;
    case TOpKind::Create:
      return "create " + Path;
    case TOpKind::Write:
      return "write " + std::to_string(Length) + " bytes at " + std::to_string(Position) + " of " + Path;
    case TOpKind::Truncate:
      return "truncate " + Path + " to " + std::to_string(Size);
    case TOpKind::Rename:
      return "rename " + Path + " to " + Target;
    case TOpKind::Remove:
      return "remove " + Path;
    case TOpKind::RemoveDir:
      return "remove folder " + Path;
  }
  return "?";
}

TRandomWorkload::TRandomWorkload(TTreeModel start, uint64_t seed, uint64_t byteBudget)
    : model_(std::move(start)), random_(seed), seed_(seed), byteBudget_(byteBudget) {}

// Next raises drawn_ before each draw and an operation takes at most one name, so one workload
// does not give a name twice, even after its file is gone. Seed 1234567 gives "f34567_3" for a
// file created by the third operation.
std::string TRandomWorkload::NewName(char kind) {
  return std::string(1, kind) + std::to_string(seed_ % 100000) + "_" + std::to_string(drawn_);
}

// The root is not in Folders, so the one extra position, size(), stands for it. Without folders
// the answer is "/".
std::string TRandomWorkload::AnyFolder() {
  const size_t pick = std::uniform_int_distribution<size_t>(0, model_.Folders.size())(random_);
  if (pick == model_.Folders.size()) return "/";
  return *std::next(model_.Folders.begin(), static_cast<std::ptrdiff_t>(pick));
}

TOp TRandomWorkload::Next() {
  // Looked at before the draw, so a single write can still carry the total past the budget by up
  // to 48 KiB. From then on writes have weight 0, and removals and truncations weigh more until
  // the total is back within it.
  const bool overBudget = model_.TotalBytes() > byteBudget_;
  const bool hasFiles = !model_.Files.empty();
  const bool hasEntries = hasFiles || !model_.Folders.empty();
  bool hasEmptyFolder = false;
  for (const std::string& folder : model_.Folders) hasEmptyFolder = hasEmptyFolder || !model_.HasChildren(folder);

  // Weights of MakeDir, Create, Write, Truncate, Rename, Remove, RemoveDir.
  std::vector<double> weights{model_.Folders.size() < kMaxFolders ? 8.0 : 0.0,
                              15.0,
                              hasFiles && !overBudget ? 35.0 : 0.0,
                              hasFiles ? (overBudget ? 20.0 : 8.0) : 0.0,
                              hasEntries ? 12.0 : 0.0,
                              hasFiles ? (overBudget ? 60.0 : 12.0) : 0.0,
                              hasEmptyFolder ? 5.0 : 0.0};
  // The drawn index is cast to the kind, so the weights must stand in the order of the enum. A
  // weight of 0 rules a kind out, and the fixed 15 of Create keeps the sum above zero. Within the
  // budget and with every kind open the sum is 95, so a write comes up in about 35 of 95 draws.
  const auto kind = static_cast<TOpKind>(std::discrete_distribution<int>(weights.begin(), weights.end())(random_));
  ++drawn_;
  TOp op;
  switch (kind) {
    case TOpKind::MakeDir:
      op = DrawMakeDir();
      break;
    case TOpKind::Create:
      op = DrawCreate();
      break;
    case TOpKind::Write:
      op = DrawWrite();
      break;
    case TOpKind::Truncate:
      op = DrawTruncate();
      break;
    case TOpKind::Rename:
      op = DrawRename();
      break;
    case TOpKind::Remove:
      op = DrawRemove();
      break;
    case TOpKind::RemoveDir:
      op = DrawRemoveDir();
      break;
  }
  Apply(model_, op);
  return op;
}

TOp TRandomWorkload::DrawMakeDir() {
  TOp op;
  op.Kind = TOpKind::MakeDir;
  op.Path = ChildPath(AnyFolder(), NewName('d'));
  return op;
}

TOp TRandomWorkload::DrawCreate() {
  TOp op;
  op.Kind = TOpKind::Create;
  op.Path = ChildPath(AnyFolder(), NewName('f'));
  return op;
}

TOp TRandomWorkload::DrawWrite() {
  const auto file = PickFrom(model_.Files, random_);
  // Both ways of choosing the position stay at or below this size, so a write never leaves a gap.
  // In a file of 1000 bytes, 300 bytes at 900 replace the last 100 and grow it to 1200.
  const uint64_t size = file->second.Bytes.size();
  TOp op;
  op.Kind = TOpKind::Write;
  op.Path = file->first;
  // Appends half of the time, else anywhere within the file.
  op.Position =
      std::bernoulli_distribution(0.5)(random_) ? size : std::uniform_int_distribution<uint64_t>(0, size)(random_);
  const uint32_t longest = std::bernoulli_distribution(0.3)(random_) ? kSmallWrite : kLargeWrite;
  op.Length = std::uniform_int_distribution<uint32_t>(1, longest)(random_);
  op.Salt = static_cast<uint32_t>(random_());
  return op;
}

TOp TRandomWorkload::DrawTruncate() {
  const auto file = PickFrom(model_.Files, random_);
  TOp op;
  op.Kind = TOpKind::Truncate;
  op.Path = file->first;
  const uint64_t size = file->second.Bytes.size();
  // A file that holds bytes always gets shorter. For an empty one size - 1 would wrap around, so
  // its size stays 0.
  op.Size = size == 0 ? 0 : std::uniform_int_distribution<uint64_t>(0, size - 1)(random_);
  return op;
}

TOp TRandomWorkload::DrawRename() {
  TOp op;
  op.Kind = TOpKind::Rename;
  // Next asks for a rename only when there is a file or a folder, so without files there is a
  // folder to pick. When there are both, a folder is taken 30% of the time.
  const bool folder = model_.Files.empty() || (!model_.Folders.empty() && std::bernoulli_distribution(0.3)(random_));
  op.Path = folder ? *PickFrom(model_.Folders, random_) : PickFrom(model_.Files, random_)->first;
  std::string destination = AnyFolder();
  // A folder never moves into itself: it is renamed where it stands instead.
  if (folder && (destination == op.Path || destination.starts_with(op.Path + "/"))) destination = ParentOf(op.Path);
  op.Target = ChildPath(destination, NewName(folder ? 'd' : 'f'));
  return op;
}

TOp TRandomWorkload::DrawRemove() {
  TOp op;
  op.Kind = TOpKind::Remove;
  op.Path = PickFrom(model_.Files, random_)->first;
  return op;
}

TOp TRandomWorkload::DrawRemoveDir() {
  // The same test as in Next, which gives this kind a weight only when at least one folder passes
  // it; an empty list would make size() - 1 wrap around.
  std::vector<std::string> empty;
  for (const std::string& folder : model_.Folders)
    if (!model_.HasChildren(folder)) empty.push_back(folder);
  TOp op;
  op.Kind = TOpKind::RemoveDir;
  op.Path = empty[std::uniform_int_distribution<size_t>(0, empty.size() - 1)(random_)];
  return op;
}

void Apply(TEFilesystem& fs, const TOp& op) {
  switch (op.Kind) {
    case TOpKind::MakeDir:
      fs.MakeDir(Wide(op.Path));
      return;
    case TOpKind::Create: {
      TEFSFileHandleRAII created(&fs, fs.Open(Wide(op.Path), kAccess, 0, odCreateNew, 0, 0));
      return;
    }
    case TOpKind::Write: {
      TEFSFileHandleRAII file(&fs, fs.Open(Wide(op.Path), kAccess, 0, odOpenExisting, 0, 0));
      // Checked before writing, so that the data cannot land at another place than the one where
      // the model puts it.
      if (fs.Seek(file.Handle(), static_cast<int64_t>(op.Position), skBegin) != op.Position)
        throw std::runtime_error("cannot seek to " + std::to_string(op.Position) + " in " + op.Path);
      const std::string data = op.Data();
      uint64_t written = 0;
      fs.Write(file.Handle(), data.data(), data.size(), written);
      return;
    }
    case TOpKind::Truncate: {
      TEFSFileHandleRAII file(&fs, fs.Open(Wide(op.Path), kAccess, 0, odOpenExisting, 0, 0));
      fs.SetSize(file.Handle(), op.Size);
      return;
    }
    case TOpKind::Rename:
      fs.Rename(Wide(op.Path), Wide(op.Target));
      return;
    case TOpKind::Remove:
    case TOpKind::RemoveDir:
      fs.Remove(Wide(op.Path));
      return;
  }
}

void Apply(TTreeModel& model, const TOp& op) {
  switch (op.Kind) {
    case TOpKind::MakeDir:
      model.Folders.insert(op.Path);
      return;
    case TOpKind::Create:
      model.Files[op.Path] = TModelFile{model.NextId++, ""};
      return;
    case TOpKind::Write: {
      // at() throws for an unknown path, where operator[] would quietly add a file that the engine
      // does not have.
      std::string& bytes = model.Files.at(op.Path).Bytes;
      const std::string data = op.Data();
      // The bytes only ever grow here: a write that ends inside the file keeps the tail behind it.
      if (bytes.size() < op.Position + data.size()) bytes.resize(op.Position + data.size(), '\0');
      std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(op.Position));
      return;
    }
    case TOpKind::Truncate:
      model.Files.at(op.Path).Bytes.resize(op.Size);
      return;
    case TOpKind::Rename: {
      // Taking the node out lets its key change while the Id and the bytes stay with it. Target
      // must be free, as insert does not replace an entry. An empty node means that the path is a
      // folder.
      if (auto file = model.Files.extract(op.Path)) {
        file.key() = op.Target;
        model.Files.insert(std::move(file));
        return;
      }
      // A folder takes everything below it along.
      const std::string from = op.Path + "/";
      // Swaps the front of a path and keeps the rest: with "/a" renamed to "/x/b", "/a/c" becomes
      // "/x/b/c" and "/a" itself "/x/b". The slash at the end of from keeps a neighbour such as
      // "/ab" out.
      auto moved = [&](const std::string& path) { return op.Target + path.substr(op.Path.size()); };
      std::set<std::string> folders;
      for (const std::string& folder : model.Folders)
        folders.insert(folder == op.Path || folder.starts_with(from) ? moved(folder) : folder);
      model.Folders = std::move(folders);
      std::map<std::string, TModelFile> files;
      for (auto& [path, file] : model.Files) files[path.starts_with(from) ? moved(path) : path] = std::move(file);
      model.Files = std::move(files);
      return;
    }
    case TOpKind::Remove:
      model.Files.erase(op.Path);
      return;
    case TOpKind::RemoveDir:
      // Takes out this one path only, so the folder must be empty, or its entries would stay
      // behind without a parent.
      model.Folders.erase(op.Path);
      return;
  }
}

}  // namespace EFS::Testing
