// The shipped programs carry the hardening a distribution expects: position independent (so
// address-space randomisation applies), relocations read-only after start, all bound at start.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>

namespace {

// What readelf says of a program's headers, segments, dynamic section and notes.
std::string headers_of(const std::string& program)
{
    const harness::Outcome elf = harness::run(PROVA_READELF, "", {.args = {"-W", "-h", "-l", "-d", "-n", program}});
    EXPECT_EQ(elf.status, 0) << elf.err;
    return elf.out;
}

class Hardening : public testing::TestWithParam<std::string> {};

TEST_P(Hardening, IsPieWithFullRelro)
{
    if (!programs::elf) {
        GTEST_SKIP() << programs::not_elf;
    }
    const std::string elf = headers_of(GetParam());
    const auto has = [&elf](const std::string& text) { return elf.find(text) != std::string::npos; };

    EXPECT_TRUE(has("Type:                              DYN")) << elf;
    EXPECT_TRUE(has("PIE")) << "no PIE flag";
    EXPECT_TRUE(has("GNU_RELRO")) << "no RELRO segment";
    EXPECT_TRUE(has("BIND_NOW")) << "symbols not bound at start";
    // CONTRIBUTING.md says so: the C start-up files carry no control-flow protection notes, so the
    // linked program is not marked as protected, whatever -fcf-protection did to our code.
    EXPECT_FALSE(has("IBT")) << "marked for indirect branch tracking: CONTRIBUTING.md says otherwise";
}

// How the programs link, as their build says: self-contained, with no shared library and no
// loader, or dynamically, through the loader.
class Linking : public testing::TestWithParam<std::string> {};

TEST_P(Linking, IsAsTheBuildSays)
{
    if (!programs::elf) {
        GTEST_SKIP() << programs::not_elf;
    }
    if (!programs::self_contained) {
        GTEST_SKIP() << "how the programs in PROVA_PROGRAMS=" << programs::folder
                     << " link is not known: PROVA_PROGRAMS_LINK says neither self-contained nor dynamic";
    }
    const std::string elf = headers_of(GetParam());
    if (*programs::self_contained) {
        EXPECT_EQ(elf.find("(NEEDED)"), std::string::npos) << "links a shared library";
        EXPECT_EQ(elf.find("INTERP"), std::string::npos) << "needs a dynamic loader";
    } else {
        EXPECT_NE(elf.find("INTERP"), std::string::npos) << "does not start through the dynamic loader";
        // The C and C++ runtimes and libgcc_s, which exception unwinding needs, and nothing else
        // (not libm) but, on some targets (armhf), the loader itself; a sanitizer build adds the
        // sanitizers' runtimes.
        const auto bracketed = [&elf](std::size_t at) {
            const std::size_t start = elf.find('[', at) + 1;
            return elf.substr(start, elf.find(']', start) - start);
        };
        std::set<std::string> needed;
        for (std::size_t at = elf.find("(NEEDED)"); at != std::string::npos; at = elf.find("(NEEDED)", at + 1)) {
            needed.insert(bracketed(at));
        }
        constexpr std::string_view interpreter = "[Requesting program interpreter: ";
        if (const std::size_t at = elf.find(interpreter); at != std::string::npos) {
            const std::string loader = bracketed(at).substr(interpreter.size() - 1);
            needed.erase(loader.substr(loader.find_last_of('/') + 1));
        }
        if (!(programs::built_here && PROVA_SANITIZED)) {
            EXPECT_EQ(needed, (std::set<std::string>{"libc.so.6", "libgcc_s.so.1", "libstdc++.so.6"}));
        }
    }
}

std::string program_name(const testing::TestParamInfo<std::string>& info)
{
    return programs::name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening, testing::ValuesIn(programs::all), program_name);
INSTANTIATE_TEST_SUITE_P(Programs, Linking, testing::ValuesIn(programs::all), program_name);

}  // namespace
