/*
 * Closes the owned descriptor; a negative one, as after Release, is skipped.
 */
#include "platform/raii.h"

#include <unistd.h>

TSysHandleRAII::~TSysHandleRAII() {
  if (handle_ >= 0) ::close(handle_);
}
