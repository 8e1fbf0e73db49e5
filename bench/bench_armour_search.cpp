// The armour search's time per MiB on two texts of 1, 2, 4 and 8 MiB (or up
// to the MiB given): a crafted run of 64-digit lines whose every length
// field points at the run's end, where the last digit cannot be decoded,
// and a mail that quotes ordinary armour with "> ". Each figure is the
// processor time of the fastest of five searches (the time the search's
// thread ran, so that other work on a shared machine counts little). A search whose cost grows with
// the input's length gives a ratio of 8 from 1 MiB to 8 MiB; one that grows with its square, 64.
//
//   bench_armour_search [MAX_MIB]        (default 8)
#include "format/Armour.h"
#include "format/Message.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr std::size_t kMiB = 1 << 20;

// The eight digits of a length field of `n` and two zero bytes.
std::string LengthDigits(std::uint32_t n) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const unsigned char bytes[6] = {static_cast<unsigned char>(n),
                                    static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16),
                                    static_cast<unsigned char>(n >> 24),
                                    0,
                                    0};
    std::string digits;
    for (int group = 0; group < 2; ++group) {
        const std::uint32_t v = std::uint32_t{bytes[3 * group]} << 16 |
                                std::uint32_t{bytes[3 * group + 1]} << 8 | bytes[3 * group + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            digits += kAlphabet[v >> shift & 63];
    }
    return digits;
}

// N lines of 64 digits, line i's length field 48 (N - i), so that the
// envelope it starts ends 6 digits after the run's last line: then a line
// "AAAAAB", whose last digit has its spare bits set.
std::string CraftedRun(std::size_t bytes) {
    const std::size_t n = bytes / 66;
    std::string text;
    text.reserve(n * 66 + 8);
    for (std::size_t i = 0; i < n; ++i)
        text +=
            LengthDigits(static_cast<std::uint32_t>(48 * (n - i))) + std::string(56, 'A') + "\r\n";
    text += "AAAAAB\r\n";
    return text;
}

// A reply quoting armour of about `bytes` characters.
std::string QuotedArmour(std::size_t bytes) {
    std::mt19937 rng(5);
    std::string message(bytes / 68 * 48, '\0');
    for (char& c : message)
        c = static_cast<char>(rng());
    const std::string armour = sigilano::EncryptMessage(message, "clave");
    std::string text = "Hola Juan,\r\n\r\nte reenv\xEDo lo que me mandaste:\r\n\r\n";
    for (std::size_t at = 0; at < armour.size();) {
        const std::size_t end = armour.find("\r\n", at) + 2;
        text += "> " + armour.substr(at, end - at);
        at = end;
    }
    return text + "\r\nSaludos,\r\nAna\r\n";
}

// The seconds of processor time this thread has had.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds of the fastest of five searches.
double Search(const std::string& text, bool wantFound) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const double start = ThreadSeconds();
        const std::string block = sigilano::FindArmour(text);
        const double seconds = ThreadSeconds() - start;
        if (block.empty() == wantFound) {
            std::fprintf(stderr, "the search %s armour where it should not\n",
                         wantFound ? "missed" : "found");
            std::exit(1);
        }
        best = std::min(best, seconds);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int most = argc > 1 ? std::atoi(argv[1]) : 8;
    struct Case {
        const char* name;
        std::string (*make)(std::size_t);
        bool found;
    } cases[] = {{"crafted run", &CraftedRun, false}, {"quoted armour", &QuotedArmour, true}};
    std::printf("%-14s %8s %14s %14s\n", "text", "MiB", "ms", "ms per MiB");
    for (const Case& c : cases) {
        std::vector<double> seconds;
        for (int mib = 1; mib <= most; mib *= 2) {
            const std::string text = c.make(static_cast<std::size_t>(mib) * kMiB);
            seconds.push_back(Search(text, c.found));
            std::printf("%-14s %8d %14.2f %14.2f\n", c.name, mib, seconds.back() * 1e3,
                        seconds.back() * 1e3 * static_cast<double>(kMiB) /
                            static_cast<double>(text.size()));
            std::fflush(stdout);
        }
        if (seconds.size() > 1)
            std::printf("%-14s %d MiB / 1 MiB: %.1f (linear 8x per 8x the text would be %d)\n",
                        c.name, 1 << (seconds.size() - 1), seconds.back() / seconds.front(),
                        1 << (seconds.size() - 1));
    }
}
