// Crash dumps on Windows. Windows Error Reporting is reached from the
// system's last exception filter, which first calls the one a program sets:
// that filter ends the process on the spot, so no report, no dump and no
// post-mortem debugger (AeDebug, such as procdump -i) sees the memory.
// Excluding the program by name (WerAddExcludedApplication) would write a
// registry entry, and the program keeps none of its own.
//
// What still reaches a dump: a failure the system ends without exception
// filters (heap corruption it detects, a fail-fast), whose report the flag
// set here keeps free of the heap, though an administrator's LocalDumps
// setting still writes the dump it asks for; a debugger attached before the
// crash; and any program of the same user, which may open the process and
// read its memory at any time (Task Manager's "Create dump file").
#include "secrets/Process.h"

#include "system/windows/System.h"

// MinGW-w64's werapi.h does not compile on its own (it uses HREPORT, which
// nothing defines) and names none of the flags: the one call, from kernel32.
extern "C" HRESULT WINAPI WerSetFlags(DWORD flags);

namespace sigilano {
namespace {

constexpr DWORD kNoHeapInReports = 1; // WER_FAULT_REPORTING_FLAG_NOHEAP

LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* exception) {
    ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void KeepOutOfDumps() {
    ::SetUnhandledExceptionFilter(EndAtOnce);
    ::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    ::WerSetFlags(kNoHeapInReports);
}

} // namespace sigilano
