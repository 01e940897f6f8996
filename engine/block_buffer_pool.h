#pragma once
// Block buffers of one page are taken and given back at the rate blocks pass through the cache:
// a pool of them, filled in slabs, spares the allocator its slow aligned path and keeps the
// buffers apart from the small objects around them. It keeps as many as were ever in use at once.
#include <cstddef>
#include <cstdint>

namespace EFS::BlockBuffers {

// An aligned buffer of at least size bytes, zeroed where asked (a kept buffer is zeros anyway);
// raises std::bad_alloc.
uint8_t* Take(uint16_t size, bool zeroed);
// Gives back a buffer Take gave for the same size, wiped first: no clear data outlives its block.
void Give(uint8_t* buffer, uint16_t size);

}  // namespace EFS::BlockBuffers
