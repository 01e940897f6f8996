/*
 * Reads an open file's FAT attributes and writes them back with the requested bits added, so marks
 * already set survive.
 */
#include "platform/fat_attributes.h"

#include <linux/msdos_fs.h>
#include <sys/ioctl.h>

namespace Platform {

bool AddFatAttributes(int fd, uint32_t attributes) {
  __u32 current = 0;
  if (::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &current) != 0) return false;
  __u32 wanted = current | attributes;
  return ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &wanted) == 0;
}

}  // namespace Platform
