// The envelope of an encrypted message and its armoured text.
//
// Envelope: the message's byte length n as a signed 32-bit little-endian
// integer, in the clear, then ceil(n / 16) AES blocks (ECB, last block
// zero-filled). Armoured text: the envelope in base64 lines.
//
// What the format is not, by design and for compatibility with every other
// copy of the program: the password is the key itself (cut or zero-filled
// to 32 bytes, no key derivation, no salt), and there is no integrity check,
// so a wrong password or altered text decrypts to garbage of the stored
// length without an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sigilano {

// What a decryption can tell of the armour it read, besides its message.
struct Verdict {
    // The armour was one whole envelope (IsWholeEnvelope, Armour.h).
    bool whole = false;
    // A whole envelope's fill decrypted to zeros, or its length leaves none
    // (FillIsZero, Envelope.h). When it did not, the message is not what was
    // written: most likely the password is not the one it was written with,
    // or the armour's last line was changed.
    bool fillZero = true;
    // Armour that is not whole because it ends before its length field says
    // it does (lines missing at its end): how many base64 characters, "="
    // padding included, the whole armour has beyond those it holds. 0
    // otherwise.
    std::int64_t missing = 0;

    // A whole envelope whose fill is not zero, which every decrypt step
    // refuses to show.
    bool WrongFill() const { return whole && !fillZero; }
};

// The armoured text of `text` under `password` (both 8-bit byte strings).
// Throws EInvalidOperation for a text longer than the length field can state
// (2^31 - 1 bytes) and EStreamError or EOutOfMemory when memory runs out,
// the base64 step's included: the result is never empty.
std::string EncryptMessage(std::string_view text, std::string_view password);

// The message inside `armoured`, exactly as long as its length field says
// (empty for 0 or a negative length; zero bytes added if the field claims
// more than the blocks hold). Throws EReadError ("Stream read error") when
// the text does not decode to the 4 bytes of the length field, EStreamError
// or EOutOfMemory when memory runs out.
std::string DecryptMessage(std::string_view armoured, std::string_view password);
// The same, and what the armour was found to be in `verdict`.
std::string DecryptMessage(std::string_view armoured, std::string_view password, Verdict& verdict);

// DecryptMessage's result cut at its first NUL byte: all that a text control
// can hold. It never builds the zero bytes that a damaged length field asks
// for, so armoured text claiming 2^31 - 1 bytes costs nothing. Same errors.
std::string DecryptMessageText(std::string_view armoured, std::string_view password);
std::string DecryptMessageText(std::string_view armoured, std::string_view password,
                               Verdict& verdict);

// How many threads the block work of one message may use (in these
// functions and in Pipeline.h): 0, the default, for one per hardware
// thread. A text gets one thread per 4 KiB at most, so a short one stays on
// the calling thread. The bytes are the same at every count; tests set it to
// show that.
void SetThreadCount(unsigned count);

} // namespace sigilano
