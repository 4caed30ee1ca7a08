// Where the programs under test are, and the texts they share across tests.
#pragma once

#include "harness.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace programs {

// The folder of the programs under test: the one PROVA_PROGRAMS names (an installed package's
// bin, an unpacked archive's, another build's), or else this build's.
inline const std::string folder = [] {
    const char* chosen = std::getenv("PROVA_PROGRAMS");
    return std::string(chosen != nullptr && *chosen != '\0' ? chosen : PROVA_BUILT_PROGRAMS);
}();

// What the build that made the programs wrote beside them, in programs.info: "key=value" lines
// saying how they link, their file suffix, and what they start under on this machine. Where no
// build stands beside them (an installed package, an unpacked archive), there is none, and the
// caller says the same in PROVA_PROGRAMS_LINK and PROVA_LAUNCHER.
inline const std::map<std::string, std::string> info = [] {
    std::map<std::string, std::string> said;
    std::ifstream file(folder + "/programs.info");
    for (std::string line; std::getline(file, line);) {
        if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            said[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return said;
}();
// What the programs' build says of `key`, or, where no build stands beside them, what the
// environment variable `variable` says.
inline std::string said(const std::string& key, const char* variable)
{
    if (!info.empty()) {
        const auto found = info.find(key);
        return found != info.end() ? found->second : "";
    }
    const char* text = std::getenv(variable);
    return text != nullptr ? text : "";
}

// Whether the programs under test are this build's: only then does the check of what this build
// alone promises (the memory limits its programs meet) apply to them.
inline const bool built_here = [] {
    std::error_code error;
    return std::filesystem::equivalent(folder, PROVA_BUILT_PROGRAMS, error);
}();
inline const std::string not_built_here =
    "the programs under test are not this build's but those in PROVA_PROGRAMS=" + folder;

// Whether the programs under test are self-contained ("self-contained" or "dynamic"); unknown
// when neither their build nor PROVA_PROGRAMS_LINK says.
inline const std::optional<bool> self_contained = []() -> std::optional<bool> {
    const std::string link = said("link", "PROVA_PROGRAMS_LINK");
    if (link == "self-contained" || link == "dynamic") {
        return link == "self-contained";
    }
    return std::nullopt;
}();

// Programs built for Windows are named with ".exe"; their files are PE files, not ELF. Programs
// built for WASI are WebAssembly modules named with ".wasm".
inline const std::string suffix = !info.empty()                                           ? said("suffix", "")
                                  : std::filesystem::exists(folder + "/hello_words.exe")  ? ".exe"
                                  : std::filesystem::exists(folder + "/hello_words.wasm") ? ".wasm"
                                                                                          : "";
inline const bool windows = suffix == ".exe";
inline const bool wasi = suffix == ".wasm";
inline const bool elf = !windows && !wasi;
inline const std::string not_elf = windows ? "the programs under test are Windows programs, not ELF files"
                                           : "the programs under test are WebAssembly modules, not ELF files";

// Whether the programs under test use LLVM's C++ library, libc++: as this suite does, or as every
// WASI program does.
#ifdef _LIBCPP_VERSION
inline const bool libcxx = true;
#else
inline const bool libcxx = wasi;
#endif

// Why node, which runs WASI programs here, cannot give them these standard streams, or nothing:
// it opens /dev/null in place of a closed one, and its WASI reads a directory on standard input
// as a closed descriptor.
inline std::string not_given(harness::Input in, harness::Output out = harness::Output::pipe)
{
    if (!wasi) {
        return "";
    }
    if (in == harness::Input::closed || out == harness::Output::closed) {
        return "node opens /dev/null in place of a closed standard stream";
    }
    if (in == harness::Input::directory) {
        return "node's WASI reads a directory on standard input as a closed descriptor";
    }
    return "";
}
// Why a program cannot start with a signal ignored here, or nothing: node sets every signal's
// disposition itself, whatever it inherited (so, as a background job that reads the terminal, it
// is stopped, though its shell ignores SIGTTIN).
inline const std::string no_ignored_signal =
    wasi ? "node sets every signal's disposition itself: a program it runs cannot inherit an ignored one" : "";

// What the programs start through on this machine, as words (an emulator for another target's
// programs, say "qemu-aarch64 -L /usr/aarch64-linux-gnu", or "wine"); none for this machine's.
inline const std::vector<std::string> launcher = harness::shell_words(said("launcher", "PROVA_LAUNCHER"));
// Tests that have another program start them, or that need them to run natively, do not apply then.
inline const bool launched = !launcher.empty();

// The one place where a program under test is given its launcher: `how` for running it.
inline harness::Launch as_tested(harness::Launch how)
{
    how.launcher = launcher;
    return how;
}
inline harness::Outcome run(const std::string& program, std::string_view input, const harness::Launch& how = {})
{
    return harness::run(program, input, as_tested(how));
}

// Why the cases that run the programs under `tool` skip, or nothing: the tool is missing
// (`missing`, as configuring found it), or the programs start through a launcher, which the
// tool would pass by.
inline std::string not_under(std::string_view tool, std::string_view missing)
{
    if (!missing.empty()) {
        return std::string(missing);
    }
    if (launched) {
        return std::string(tool) + " starts the programs, not through their launcher";
    }
    return "";
}

inline const std::string hello_words = folder + "/hello_words" + suffix;
inline const std::string sum_two_integers = folder + "/sum_two_integers" + suffix;
inline const std::string quotient_remainder = folder + "/quotient_remainder" + suffix;
inline const std::string swap_numbers = folder + "/swap_numbers" + suffix;
inline const std::string ascii_value = folder + "/ascii_value" + suffix;
// Every program, as the build lists them.
inline const std::vector<std::string> all = [] {
    std::vector<std::string> paths;
    std::istringstream names(PROVA_PROGRAM_NAMES);
    for (std::string name; names >> name;) {
        paths.push_back(std::string(folder).append("/").append(name).append(suffix));
    }
    return paths;
}();

// The program's name as it signs its error messages.
inline std::string name_of(const std::string& path)
{
    const std::size_t start = path.find_last_of('/') + 1;
    return path.substr(start, path.size() - start - suffix.size());
}

inline const std::string greeting = "Hello C++ World from Tolbrane and the Brenlox! \n";

inline const std::string swap_text =
    "Swap Numbers (Using Temporary Variable)\n"
    "Before swapping.\n"
    "a = 5, b = 10\n"
    "\n"
    "After swapping.\n"
    "a = 10, b = 5\n"
    "\n"
    "Swap Numbers Without Using Temporary Variable\n"
    "Before swapping.\n"
    "a = 5, b = 10\n"
    "\n"
    "After swapping.\n"
    "a = 10, b = 5\n";

// The reading programs' texts: each heading, its prompts, and the lines of a result.
inline const std::string sum_heading = "- Sum of Two integers -\n";
inline const std::string sum_first = "Int1: ";
inline const std::string sum_second = "Int2: ";
inline std::string sum_result(std::string_view first, std::string_view second, std::string_view sum)
{
    return std::string(first).append(" + ").append(second).append(" = ").append(sum).append("\n");
}
inline const std::string quotient_heading = "- Quotient & Remainder -\n";
inline const std::string dividend_prompt = "Enter dividend: ";
inline const std::string divisor_prompt = "Enter divisor: ";
inline std::string quotient_result(std::string_view quotient, std::string_view remainder)
{
    return std::string("Quotient = ").append(quotient).append("\nRemainder = ").append(remainder).append("\n");
}
inline const std::string ascii_prompt = "Enter a character: ";
// The byte as it was read, and its code.
inline std::string ascii_result(std::string_view byte, std::string_view code)
{
    return std::string("ASCII Value of ").append(byte).append(" is ").append(code);
}

// Each program's usual run: what it is given, and all it prints.
struct Usual {
    std::string name;
    std::string program;
    std::string input;
    std::string out;

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Usual& c, std::ostream* os) { *os << c.name; }
};
inline const Usual usual[] = {
    {"HelloWords", hello_words, "", greeting},
    {"SumTwoIntegers", sum_two_integers, "3\n4\n", sum_heading + sum_first + sum_second + sum_result("3", "4", "7")},
    {"QuotientRemainder", quotient_remainder, "17\n5\n",
     quotient_heading + dividend_prompt + divisor_prompt + quotient_result("3", "2")},
    {"SwapNumbers", swap_numbers, "", swap_text},
    {"AsciiValue", ascii_value, "A\n", ascii_prompt + ascii_result("A", "65")},
};

// Every message the programs write, as it reads after the program's name: one line each.
// A failed read of a number:
inline const std::string end_of_input = ": end of input: expected a whole number\n";
inline const std::string not_a_number = ": expected a whole number\n";
inline const std::string out_of_range = ": number out of range: allowed -2147483648 to 2147483647\n";
// A failed read of a character:
inline const std::string no_character = ": end of input: expected a character\n";
// A divisor of 0, and memory that ran out:
inline const std::string by_zero = ": division by zero\n";
inline const std::string out_of_memory = ": out of memory\n";

// A read or write the system refused: the C runtime names the system's reason.
inline std::string read_error(std::string_view reason)
{
    return std::string(": read error: ").append(reason).append("\n");
}
inline std::string write_error(std::string_view reason)
{
    return std::string(": write error: ").append(reason).append("\n");
}
// The refusals the tests make. Windows' C runtime (under wine) gives another reason than Linux
// for three of them: a read of a closed or unreadable input, and a write past the file size limit.
inline const std::string closed_input = read_error(windows ? "Invalid argument" : "Bad file descriptor");
inline const std::string directory_input = read_error(windows ? "Invalid argument" : "Is a directory");
inline const std::string refused_input = read_error("Input/output error");  // a terminal it may not read
inline const std::string full_output = write_error("No space left on device");
inline const std::string closed_output = write_error("Bad file descriptor");
inline const std::string file_too_large = write_error(windows ? "Invalid argument" : "File too large");

}  // namespace programs
