// libFuzzer: -max_len=262144 -timeout=5 -rss_limit_mb=2048 -close_fd_mask=3
//
// The tool itself, its main() run in this process on any arguments and any
// input: both commands, both forms, INPUT a named file, standard input as a
// pipe (the whole-text road's stream) or a pipe named as /dev/fd/N (the file
// road's), OUTPUT a new file, an existing one or standard output. Whatever
// it is given:
// - it ends with status 0, 1 or 2;
// - a failure (1 or 2) leaves an existing OUTPUT as it was, and nothing new
//   in the folder;
// - with no extra argument, a raw encryption writes EncryptMessage's armour
//   and a raw decryption DecryptMessage's bytes, on every road.
// Stored lengths above 1 MiB are skipped for raw decryption, as in
// fuzz_decrypt.
//
// Input: a byte of choices (bit 0 raw, bit 1 decrypt, bits 2-3 where INPUT
// comes from, bits 4-5 where OUTPUT goes), a byte k, k bytes of extra
// arguments (NUL between them, put after the command), then the text.
#define main ToolMain
#include "cli/main.cpp"
#undef main

#include "Claimed.h"
#include "format/Armour.h"
#include "format/Streams.h"
#include "format/base64.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteTo(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.insert(entry.path().filename());
    return names;
}

// A pipe holding `text`, its writing end closed: its reading end.
int PipeOf(std::string_view text) {
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(ends[1], text.data() + at, text.size() - at);
        if (n <= 0) std::abort(); // more than the pipe holds: -max_len is above
        at += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
    return ends[0];
}

// Its own folder, so that a name among the arguments is a file there, and
// standard input, output and error (the last two closed by -close_fd_mask,
// libFuzzer keeping its own copy) the null device's, so that no file the
// tool opens takes their numbers. Once, at the first input.
void Settle() {
    static const bool settled = [] {
        static char name[] = "/tmp/fuzz_tool-XXXXXX";
        if (!::mkdtemp(name) || ::chdir(name) != 0) std::abort();
        for (const int fd : {0, 1, 2}) {
            const int null = ::open("/dev/null", O_RDWR);
            if (null != fd) ::dup2(null, fd), ::close(null);
        }
        return true;
    }();
    (void)settled;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Settle();
    const unsigned choices = data[0];
    const std::size_t k = std::min<std::size_t>(data[1], size - 2);
    const std::string_view extra(reinterpret_cast<const char*>(data + 2), k);
    const std::string text(reinterpret_cast<const char*>(data + 2 + k), size - 2 - k);
    const bool raw = choices & 1, decrypt = choices & 2;
    const unsigned from = (choices >> 2) & 3, to = (choices >> 4) & 3;
    if (decrypt && raw &&
        (Claimed(text) > (1 << 20) || Claimed(sigilano::FindArmour(text)) > (1 << 20)))
        return 0;

    std::vector<std::string> args = {"sigilano-cli", decrypt ? "decrypt" : "encrypt"};
    for (std::size_t at = 0; at < extra.size();) {
        const std::size_t end = std::min(extra.find('\0', at), extra.size());
        args.emplace_back(extra.substr(at, end - at));
        // Past "--" the password file would be a name: the tool would ask on
        // the terminal this process may have.
        if (args.back() == "--") return 0;
        at = end + 1;
    }
    if (raw) args.emplace_back("--raw");
    for (const auto& name : Names())
        fs::remove_all(name);
    WriteTo("pw", "clave\n");
    args.insert(args.end(), {"--password-file", "pw"});
    int input = -1;
    if (from == 0) {
        WriteTo("in", text);
        args.emplace_back("in");
    } else {
        input = PipeOf(text);
        if (from == 1) {
            ::dup2(input, 0), ::close(input), input = -1;
            args.emplace_back("-");
        } else {
            args.emplace_back("/dev/fd/" + std::to_string(input));
        }
    }
    const bool toFile = to != 1;
    if (to == 2) WriteTo("out", "lo que ya estaba");
    if (toFile) args.emplace_back("out");
    const std::set<std::string> before = Names();

    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int status = ToolMain(static_cast<int>(args.size()), argv.data());

    if (input >= 0) ::close(input);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0), ::close(null);
    if (status < 0 || status > 2) std::abort();
    if (status != 0) {
        if (Names() != before) std::abort();
        if (to == 2 && ReadBack("out") != "lo que ya estaba") std::abort();
        return 0;
    }
    if (k == 0 && raw && toFile) {
        const std::string expected = decrypt ? sigilano::DecryptMessage(text, "clave")
                                             : sigilano::EncryptMessage(text, "clave");
        if (ReadBack("out") != expected) std::abort();
    }
    return 0;
}
