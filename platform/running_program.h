#pragma once
// Where the running program lies in memory, so that an address can be told to belong to the
// program itself or to one of its shared libraries.
namespace Platform {

// An address inside the running program's own file image (its program headers); nullptr when
// the system does not tell it.
const void* RunningProgramAddress();

}  // namespace Platform
