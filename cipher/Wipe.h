// Wiping secrets: keys, schedules, passwords and the buffers that held them.
// The cipher wipes its own key material; the front-ends wipe the password
// strings they read, with the same calls.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

namespace AES {

// Overwrites `size` bytes at `data` with zeros in a way the optimiser keeps.
void Wipe(void* data, std::size_t size);

// Test hook: when set, Wipe calls it with the bytes it has just wiped, while
// they are still alive, so a test can see that each secret is zero. It stays
// in the program because the secrets it shows are locals (the key, the round
// keys, each thread's block and copy of the schedule) whose storage is gone
// once the call returns: looking at it afterwards would read dead stack, which
// the language leaves undefined and the sanitizers rightly refuse, and a
// check of the result alone cannot tell a wiped copy from one never made.
// Unset, it costs one load and one branch per wipe.
extern void (*gWipeObserver)(const void* data, std::size_t size);

// A fixed-size object (a key, a schedule, a block) in full.
template <typename T> void Wipe(T& object) {
    static_assert(std::is_trivially_copyable_v<T>, "wipe the buffer a class owns, not the class");
    Wipe(&object, sizeof object);
}

// The characters of a string, narrow or wide; its length stays as it was.
template <typename Char> void Wipe(std::basic_string<Char>& text) {
    Wipe(text.data(), text.size() * sizeof(Char));
}

// Wipes what it guards when the scope ends, by return or by exception.
template <typename T> class WipeGuard {
public:
    explicit WipeGuard(T& object) : object_(object) {}
    ~WipeGuard() { Wipe(object_); }
    WipeGuard(const WipeGuard&) = delete;
    WipeGuard& operator=(const WipeGuard&) = delete;

private:
    T& object_;
};

} // namespace AES
