/*
 * Reads AT_PHDR from the auxiliary vector; getauxval's 0 for a missing entry becomes nullptr.
 */
#include "platform/running_program.h"

#include <sys/auxv.h>

namespace Platform {

const void* RunningProgramAddress() { return reinterpret_cast<const void*>(getauxval(AT_PHDR)); }

}  // namespace Platform
