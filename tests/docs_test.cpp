// What the manual pages show in their examples is what the built programs do: each example's
// command runs in a shell that finds the programs first, and prints what the page says. Programs
// that start through a launcher are found as scripts of the same name that start them so.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Example {
    std::string command;
    std::string output;
};

// The page's text with roff's escapes for a backslash, a minus and a zero-width break undone.
std::string unescaped(const std::string& line)
{
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            if (next == 'e') {
                text += '\\';
            } else if (next == '-') {
                text += '-';
            } else if (next != '&') {
                text += {'\\', next};
            }
        } else {
            text += line[i];
        }
    }
    return text;
}

// The text of the program's manual page: the one its build wrote (man/ beside the programs), or
// the one installed beside them (share/man/man1/ beside bin/, compressed as Debian installs it,
// or not); empty if there is none.
std::string page_of(const std::string& name)
{
    const std::string file = "/" + name + ".1";
    const std::string built = programs::built_here ? std::string(PROVA_BUILT_MANUALS) : programs::folder + "/man";
    for (const std::string& page :
         {built + file, std::string(programs::folder).append("/../share/man/man1").append(file)}) {
        if (std::filesystem::exists(page)) {
            std::ifstream in(page);
            return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
        if (std::filesystem::exists(page + ".gz")) {
            return harness::run("gzip", "", {.args = {"-dc", page + ".gz"}}).out;
        }
    }
    return "";
}

// Every literal display of the page that starts with a shell prompt.
std::vector<Example> examples_of(const std::string& page)
{
    std::istringstream in(page);
    std::vector<Example> examples;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".Bd -literal")) {
            inside = true;
        } else if (line == ".Ed") {
            inside = false;
        } else if (inside && line.starts_with("$ ")) {
            examples.push_back({unescaped(line.substr(2)), ""});
        } else if (inside && !examples.empty()) {
            examples.back().output += unescaped(line) + "\n";
        }
    }
    return examples;
}

// `word` quoted for the shell.
std::string quoted(const std::string& word)
{
    std::string text = "'";
    for (const char c : word) {
        if (c == '\'') {
            text += "'\\''";
        } else {
            text += c;
        }
    }
    text += '\'';
    return text;
}

// A folder of scripts named after the programs, each starting its program through the launcher;
// removed with the object.
class Wrappers {
public:
    Wrappers()
    {
        char made[] = "/tmp/prova-wrappers-XXXXXX";
        if (mkdtemp(made) == nullptr) {
            throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
        }
        folder_ = made;
        for (const std::string& program : programs::all) {
            std::string command = "exec";
            for (const std::string& word : programs::launcher) {
                command.append(" ").append(quoted(word));
            }
            const std::string script = folder_ + "/" + programs::name_of(program);
            std::ofstream(script) << "#!/bin/sh\n" << command << " " << quoted(program) << " \"$@\"\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
    }
    Wrappers(const Wrappers&) = delete;
    Wrappers& operator=(const Wrappers&) = delete;
    ~Wrappers() { std::filesystem::remove_all(folder_); }

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

class ManualPage : public testing::TestWithParam<std::string> {};

TEST_P(ManualPage, ExamplesShowWhatTheProgramPrints)
{
    const std::string program = GetParam();
    const std::string name = programs::name_of(program);
    const std::string page = page_of(name);
    ASSERT_FALSE(page.empty()) << "no manual page of " << name << " beside " << programs::folder;
    // The footer names the version that built the programs.
    EXPECT_NE(page.find("\n.Os prova " PROVA_VERSION "\n"), std::string::npos) << "the footer of the page of " << name;
    const std::vector<Example> examples = examples_of(page);
    ASSERT_FALSE(examples.empty()) << "no example in the manual page of " << name;

    const std::optional<Wrappers> wrappers = programs::launched ? std::optional<Wrappers>(std::in_place) : std::nullopt;
    const std::string bin = wrappers ? wrappers->folder() : programs::folder;
    for (const Example& example : examples) {
        const harness::Outcome outcome =
            harness::run("/bin/sh", "", {.args = {"-c", "PATH='" + bin + "':\"$PATH\"; " + example.command}});
        EXPECT_EQ(outcome, (harness::Outcome{example.output, "", 0})) << example.command;
    }
}

std::string page_name(const testing::TestParamInfo<std::string>& info)
{
    return programs::name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPage, testing::ValuesIn(programs::all), page_name);

}  // namespace
