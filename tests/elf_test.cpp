// The shipped programs carry the hardening a distribution expects: position independent (so
// address-space randomisation applies), relocations read-only after start, all bound at start.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

class Hardening : public testing::TestWithParam<std::string> {};

TEST_P(Hardening, IsPieWithFullRelro)
{
    const harness::Outcome elf = harness::run(PROVA_READELF, "", {.args = {"-W", "-h", "-l", "-d", "-n", GetParam()}});
    ASSERT_EQ(elf.status, 0) << elf.err;
    const auto has = [&elf](const std::string& text) { return elf.out.find(text) != std::string::npos; };

    EXPECT_TRUE(has("Type:                              DYN")) << elf.out;
    EXPECT_TRUE(has("PIE")) << "no PIE flag";
    EXPECT_TRUE(has("GNU_RELRO")) << "no RELRO segment";
    EXPECT_TRUE(has("BIND_NOW")) << "symbols not bound at start";
    // The README says so: the C start-up files carry no control-flow protection notes, so the
    // linked program is not marked as protected, whatever -fcf-protection did to our code.
    EXPECT_FALSE(has("IBT")) << "marked for indirect branch tracking: the README says otherwise";
    if (PROVA_SELF_CONTAINED) {
        EXPECT_FALSE(has("(NEEDED)")) << "links a shared library";
        EXPECT_FALSE(has("INTERP")) << "needs a dynamic loader";
    }
}

std::string program_name(const testing::TestParamInfo<std::string>& info)
{
    return programs::name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening, testing::ValuesIn(programs::all), program_name);

}  // namespace
