// <windows.h> without the macros that would rename the program's own
// functions: ReplaceFile stands for ReplaceFileA or ReplaceFileW there.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef ReplaceFile
