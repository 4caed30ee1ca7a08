// The shipped programs carry the hardening a distribution expects: position independent (so
// address-space randomisation applies), relocations read-only after start, all bound at start.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// What readelf says of a program's headers, segments, dynamic section and notes.
std::string headers_of(const std::string& program)
{
    const harness::Outcome elf =
        harness::run(PROVA_READELF, "", {.args = {"-W", "-h", "-l", "-d", "-n", program}, .launcher = {}});
    EXPECT_EQ(elf.status, 0) << elf.err;
    return elf.out;
}

class Hardening : public testing::TestWithParam<std::string> {};

TEST_P(Hardening, IsPieWithFullRelro)
{
    if (programs::windows) {
        GTEST_SKIP() << programs::not_elf;
    }
    const std::string elf = headers_of(GetParam());
    const auto has = [&elf](const std::string& text) { return elf.find(text) != std::string::npos; };

    EXPECT_TRUE(has("Type:                              DYN")) << elf;
    EXPECT_TRUE(has("PIE")) << "no PIE flag";
    EXPECT_TRUE(has("GNU_RELRO")) << "no RELRO segment";
    EXPECT_TRUE(has("BIND_NOW")) << "symbols not bound at start";
    // The README says so: the C start-up files carry no control-flow protection notes, so the
    // linked program is not marked as protected, whatever -fcf-protection did to our code.
    EXPECT_FALSE(has("IBT")) << "marked for indirect branch tracking: the README says otherwise";
}

// What a self-contained build promises of its programs.
class SelfContained : public testing::TestWithParam<std::string> {};

TEST_P(SelfContained, NeedsNoSharedLibraryAndNoLoader)
{
    if (!programs::built_here) {
        GTEST_SKIP() << programs::not_built_here;
    }
    const std::string elf = headers_of(GetParam());
    EXPECT_EQ(elf.find("(NEEDED)"), std::string::npos) << "links a shared library";
    EXPECT_EQ(elf.find("INTERP"), std::string::npos) << "needs a dynamic loader";
}

std::string program_name(const testing::TestParamInfo<std::string>& info)
{
    return programs::name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening, testing::ValuesIn(programs::all), program_name);
#if PROVA_SELF_CONTAINED
INSTANTIATE_TEST_SUITE_P(Programs, SelfContained, testing::ValuesIn(programs::all), program_name);
#else
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SelfContained);
#endif

}  // namespace
