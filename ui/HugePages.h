// Huge pages for the large buffers of large texts.
//
// A long text in the memo passes through several buffers of tens of
// megabytes: the document's own copy, the strings it is converted through,
// the copies Qt makes while taking it in and handing it out. Most of them are
// allocated inside Qt. Backed by ordinary pages, each is faulted in 4 KiB at a
// time the first time it is touched, and on these machines the faults cost
// more than the work (a 16 MiB memo: 30,000 faults, two thirds of the time).
// glibc's allocator backs large blocks with huge pages when its tunable
// glibc.malloc.hugetlb is 1, but reads tunables only when a program starts.
#pragma once

#include <optional>
#include <string>

// The GLIBC_TUNABLES value to start again with, given the present one (null
// when unset), or nothing when it already says what to do with huge pages:
// a choice of the user's is never overridden.
std::optional<std::string> TunablesWithHugePages(const char* present);

// Starts the program once more, as the same process, with the tunable set,
// and never returns then. Returns when there is nothing to change or the
// restart failed; the program then runs on as it is, with ordinary pages.
// Called first thing in main, before any thread or window exists.
void RestartWithHugePages(char** argv);
