// The device folder and its control FIFO, as a test or the launcher uses them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/private_folder.h"
#include "platform/raii.h"
#include "platform/u3/simulator_format.h"

namespace U3 {

int CreateDeviceFolder(const std::string& folder) {
  if (const int error = Platform::MakeFolders(folder)) return error;
  const std::string fifo = folder + "/" + kControlFifoName;
  if (::mkfifo(fifo.c_str(), 0600) != 0 && errno != EEXIST) return errno;
  struct stat status {};
  if (::lstat(fifo.c_str(), &status) != 0) return errno;
  return S_ISFIFO(status.st_mode) ? 0 : EEXIST;
}

int SendControlCommand(const std::string& folder, std::string_view command) {
  if (command.size() > kMaxCommandLength || command.find('\n') != std::string_view::npos) return EINVAL;
  const std::string path = folder + "/" + kControlFifoName;
  const TSysHandleRAII fifo(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (fifo.Handle() < 0) return errno;
  const std::string line = std::string(command) + "\n";  // one write of at most PIPE_BUF bytes is never split
  const ssize_t written = ::write(fifo.Handle(), line.data(), line.size());
  if (written < 0) return errno;
  return static_cast<std::size_t>(written) == line.size() ? 0 : EAGAIN;
}

}  // namespace U3
