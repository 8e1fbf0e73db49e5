#include "cipher/Wipe.h"

#include <cstring>

namespace AES {

void (*gWipeObserver)(const void* data, std::size_t size) = nullptr;

void Wipe(void* data, std::size_t size) {
    if (size == 0) return;
    std::memset(data, 0, size);
    // The empty asm that may read `data` keeps the memset from being dropped
    // as a dead store, even when the object dies right after.
    __asm__ __volatile__("" : : "r"(data) : "memory");
    if (gWipeObserver) gWipeObserver(data, size);
}

} // namespace AES
