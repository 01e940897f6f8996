#pragma once
// Copies that go past the processor's caches: a large file written into the block cache is read
// next by a cipher worker on another core, never by the thread that copies it, so pulling each
// destination line into this core's cache first (as an ordinary copy does) only doubles the
// memory traffic of the writer's thread.
#include <cstddef>
#include <cstdint>

namespace EFS {

// Copies bytes from source to destination without taking the destination into the caches where
// the processor allows it. The stores are ordered only by StreamingCopyFence: call it once after
// the copies and before the destination is handed to another thread.
void StreamingCopy(uint8_t* destination, const uint8_t* source, size_t bytes);
void StreamingCopyFence();

}  // namespace EFS
