// Crashes a waiting program, as a fault in one of its threads would, and
// says how it ended. Used by the Windows tests under wine:
//
//   crash.exe PROGRAM [ARGUMENT...]
//
// An argument "PIPE" is replaced by the name of a pipe this program serves,
// and PROGRAM is waiting once it has opened that pipe (the tool, for its
// input); without one, once WaitForInputIdle says so (a window). Then a
// thread started in PROGRAM at an address where nothing is mapped faults.
// Prints "ended with 0x<status>" and exits 0 when the fault ended PROGRAM
// with the access violation's status, 1 otherwise. Whatever else took part
// (a post-mortem debugger's report) shows in the output beside it.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: crash.exe PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::wstring pipeName =
        L"\\\\.\\pipe\\sigilano-crash-" + std::to_wstring(::GetCurrentProcessId());
    bool usesPipe = false;
    std::wstring command = Quoted(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const bool pipe = std::wstring(argv[i]) == L"PIPE";
        usesPipe = usesPipe || pipe;
        command += L" " + Quoted(pipe ? pipeName : argv[i]);
    }
    const HANDLE pipe =
        usesPipe ? ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND,
                                      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr)
                 : INVALID_HANDLE_VALUE;
    if (usesPipe && pipe == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot make the pipe (%lu)\n", ::GetLastError());
        return 1;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "cannot start the program (%lu)\n", ::GetLastError());
        return 1;
    }
    const bool waiting =
        usesPipe ? ::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED
                 : ::WaitForInputIdle(process.hProcess, 60000) == 0;
    if (!waiting) {
        std::fprintf(stderr, "the program did not come to wait\n");
        ::TerminateProcess(process.hProcess, 1);
        return 1;
    }

    // Address 8: the page at 0 is never mapped.
    const auto nowhere = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<ULONG_PTR>(8));
    const HANDLE thread =
        ::CreateRemoteThread(process.hProcess, nullptr, 0, nowhere, nullptr, 0, nullptr);
    if (!thread) {
        std::fprintf(stderr, "cannot start a thread in the program (%lu)\n", ::GetLastError());
        ::TerminateProcess(process.hProcess, 1);
        return 1;
    }
    if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        std::printf("still running after the fault\n");
        ::TerminateProcess(process.hProcess, 1);
        return 1;
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    std::printf("ended with 0x%08lX\n", status);
    return status == static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION) ? 0 : 1;
}
