// The password prompt on the Windows console, and text for it.
#include "cli/Terminal.h"

#include "cipher/Wipe.h"
#include "errors/Errors.h"
#include "secrets/Locked.h"
#include "system/windows/Wide.h"
#include "words/Words.h"

#include "system/windows/System.h"

#include <algorithm>
#include <iterator>

namespace cli {
namespace {

// The console's input mode to put back if Ctrl+C or Ctrl+Break ends the
// prompt.
HANDLE gConsoleInput = INVALID_HANDLE_VALUE;
DWORD gSavedMode = 0;

BOOL WINAPI RestoreConsole(DWORD) {
    ::SetConsoleMode(gConsoleInput, gSavedMode);
    return FALSE; // and the program ends as it would have
}

void WriteConsole(HANDLE console, const wchar_t* text) {
    DWORD written = 0;
    ::WriteConsoleW(console, text, static_cast<DWORD>(wcslen(text)), &written, nullptr);
}

} // namespace

std::string AskPassword(std::string_view prompt, std::size_t limit) {
    const HANDLE input =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD saved = 0;
    if (input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &saved)) {
        if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
        throw sigilano::EInvalidOperation(std::string(words::kNoTerminal));
    }
    const HANDLE output =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    // Echo goes off before the prompt shows, so nothing typed after it is
    // echoed. Whole lines, with Ctrl+C still ending the program.
    gConsoleInput = input;
    gSavedMode = saved;
    ::SetConsoleCtrlHandler(RestoreConsole, TRUE);
    ::SetConsoleMode(input,
                     (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
    WriteConsole(output, sigilano::Utf8ToWide(std::string(prompt)).c_str());

    // All the room at once (a UTF-8 byte is at least a UTF-16 unit, and the
    // line end needs two): a string that grew would leave the first part of
    // the password behind in the block it left. Past the room, the line is
    // read to its end all the same, and refused.
    std::wstring line;
    line.reserve(limit + 2);
    const sigilano::LockedMemory locked(line.data(), line.capacity() * sizeof(wchar_t));
    bool tooLong = false;
    wchar_t chunk[256];
    for (;;) {
        DWORD n = 0;
        if (!::ReadConsoleW(input, chunk, 256, &n, nullptr) || n == 0) break;
        const bool ended = std::wstring_view(chunk, n).find(L'\n') != std::wstring_view::npos;
        if (line.size() + n <= line.capacity())
            line.append(chunk, n);
        else
            tooLong = true;
        AES::Wipe(chunk, sizeof chunk);
        if (ended) break;
    }
    ::SetConsoleMode(input, saved);
    ::SetConsoleCtrlHandler(RestoreConsole, FALSE);
    WriteConsole(output, L"\r\n"); // the line end the user typed was not echoed
    ::CloseHandle(output);
    ::CloseHandle(input);

    const std::size_t end = line.find_first_of(L"\r\n");
    std::string password = sigilano::WideToUtf8(std::wstring_view(line).substr(0, end));
    AES::Wipe(line.data(), line.size() * sizeof(wchar_t));
    if (tooLong || password.size() > limit) {
        AES::Wipe(password);
        throw sigilano::EInvalidOperation(words::TypedPasswordTooLong(limit));
    }
    return password;
}

bool StandardInputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

std::optional<std::string> ReadTypedText() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !input || !::GetConsoleMode(input, &mode))
        return std::nullopt;
    // Read as characters: bytes read from a console come in its code page
    // (850 or 437 in Spain and America, where "ñ" is A4), not in any the
    // text is read by. The characters become UTF-8, which the text is then
    // read as, a file's text would be. A console in line mode hands over at
    // most a line a read; the whole text is gathered before it is converted,
    // so that a character in two UTF-16 units split between reads stays whole.
    std::wstring text;
    wchar_t chunk[4096];
    for (;;) {
        DWORD n = 0;
        if (!::ReadConsoleW(input, chunk, static_cast<DWORD>(std::size(chunk)), &n, nullptr))
            throw sigilano::EReadError(sigilano::kStreamReadError);
        if (n == 0) break;
        if ((text.empty() || text.back() == L'\n') && chunk[0] == L'\x1a') break;
        text.append(chunk, n);
    }
    return sigilano::WideToUtf8(text);
}

bool WriteToConsole(int fd, std::string_view text) {
    const HANDLE console = ::GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !console || !::GetConsoleMode(console, &mode))
        return false;
    // Bytes written to a console are read in its code page (850 or 437 in
    // Spain and America), in which UTF-8's "á" is "├í": the characters go
    // as characters.
    const std::wstring wide = sigilano::Utf8ToWide(text);
    for (std::size_t done = 0; done < wide.size();) {
        const auto part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
        DWORD written = 0;
        if (!::WriteConsoleW(console, wide.data() + done, part, &written, nullptr) || written == 0)
            throw sigilano::EWriteError(sigilano::kStreamWriteError);
        done += written;
    }
    return true;
}

} // namespace cli
