#include "cipher/BlockStream.h"

#include "cipher/AESInner.h"
#include "cipher/Wipe.h"

namespace AES {
namespace {

template <void (*Transform)(Block&, const RoundKeys&)>
void RunBlocks(ByteSource& source, ByteSink& sink, KeySchedule& schedule) {
    WipeGuard scheduleGuard(schedule);
    RoundKeys keys;
    WipeGuard keysGuard(keys);
    LayOutRoundKeys(keys, schedule);

    Block block;
    WipeGuard blockGuard(block);
    for (;;) {
        // Cleared before every read, so a short read is completed with zeros
        // and never with bytes of the block before.
        block.fill(0);
        if (source.Read(block.data(), 16) <= 0) break;
        Transform(block, keys);
        sink.Write(block.data(), 16);
    }
}

} // namespace

void EncryptStream(ByteSource& source, ByteSink& sink, KeySchedule schedule) {
    RunBlocks<Cipher>(source, sink, schedule);
}

void DecryptStream(ByteSource& source, ByteSink& sink, KeySchedule schedule) {
    RunBlocks<InvCipher>(source, sink, schedule);
}

} // namespace AES
