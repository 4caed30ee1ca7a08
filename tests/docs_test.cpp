// What the manual pages show in their examples is what the built programs do: each example's
// command runs in a shell that finds the programs first, and prints what the page says.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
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

// Every literal display of the page that starts with a shell prompt.
std::vector<Example> examples_of(const std::string& page)
{
    std::ifstream in(page);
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

class ManualPage : public testing::TestWithParam<std::string> {};

TEST_P(ManualPage, ExamplesShowWhatTheProgramPrints)
{
    if (programs::launched) {
        GTEST_SKIP() << "the examples start the programs from /bin/sh" << programs::not_launched;
    }
    const std::string program = GetParam();
    const std::string name = programs::name_of(program);
    const std::vector<Example> examples = examples_of(std::string(PROVA_SOURCE_DIR) + "/man/" + name + ".1");
    ASSERT_FALSE(examples.empty()) << "no example in the manual page of " << name;

    const std::string bin = program.substr(0, program.size() - name.size());
    for (const Example& example : examples) {
        const harness::Outcome outcome = harness::run(
            "/bin/sh", "", {.args = {"-c", "PATH='" + bin + "':\"$PATH\"; " + example.command}, .launcher = {}});
        EXPECT_EQ(outcome, (harness::Outcome{example.output, "", 0})) << example.command;
    }
}

std::string page_name(const testing::TestParamInfo<std::string>& info)
{
    return programs::name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPage, testing::ValuesIn(programs::all), page_name);

}  // namespace
