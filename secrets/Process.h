// What the process lets the system and other programs take of its memory,
// where the memo and the password live. Each platform supplies it
// (posix/Process.cpp, windows/Process.cpp); each program calls it first.
#pragma once

namespace sigilano {

// Keeps this process's memory out of crash dumps and, where the system
// allows it, out of reach of the user's other programs. Called before any
// text or password is read. Never fails: what a system refuses stays as it
// was, and the program runs all the same.
// - Linux: no core file (the core size limit is 0, soft and hard, so no
//   program started from here raises it again), and the process is not
//   dumpable, so a crash collector gets no core either, the user's other
//   processes can neither attach to it nor read /proc/PID/mem, and its
//   /proc/PID files belong to root. Other POSIX systems: the core limit.
// - Windows: a crash ends the process at once, before Windows Error
//   Reporting or a registered post-mortem debugger can take a dump, and a
//   report that is made all the same carries no heap (see windows/Process.cpp
//   for what still reaches one).
void KeepOutOfDumps();

} // namespace sigilano
