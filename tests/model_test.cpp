// Thousands of random inputs per reading program, each checked against a small model of the read
// rules and the arithmetic, written here from their definitions rather than from the programs.
// The seed is random; a failure prints it, and PROVA_SEED=<seed> replays that run.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Through an emulator each run starts tens of times slower: a tenth as many cover the same paths.
const int runs = programs::launched ? PROVA_RANDOM_RUNS / 10 : PROVA_RANDOM_RUNS;

// White space as formatted extraction skips it.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A number read, or why not: the message that follows the program's name.
struct Read {
    std::optional<std::int64_t> value;
    std::string why;
};

// Reads a whole number from `pos` on: white space, an optional sign, at least one digit, the
// value within the range of a 32-bit int.
Read read_integer(std::string_view in, std::size_t& pos)
{
    while (pos < in.size() && is_space(in[pos])) {
        ++pos;
    }
    if (pos == in.size()) {
        return {std::nullopt, programs::end_of_input};
    }
    bool negative = false;
    if (in[pos] == '+' || in[pos] == '-') {
        negative = in[pos] == '-';
        ++pos;
    }
    if (pos == in.size() || !is_digit(in[pos])) {
        return {std::nullopt, programs::not_a_number};
    }
    std::int64_t magnitude = 0;
    for (; pos < in.size() && is_digit(in[pos]); ++pos) {
        magnitude = std::min<std::int64_t>(magnitude * 10 + (in[pos] - '0'), std::int64_t{1} << 40);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return {std::nullopt, programs::out_of_range};
    }
    return {value, ""};
}

// The program's run stopped with its message `why`.
harness::Outcome stopped(std::string out, const std::string& program, const std::string& why)
{
    return {std::move(out), programs::name_of(program) + why, 1};
}

// Both arithmetic programs print a heading, then prompt for and read two numbers; a failed read
// ends the dialogue after its prompt.
struct Dialogue {
    std::string out;
    Read first;
    Read second;
};

Dialogue two_reads(std::string_view in, const std::string& heading, const std::string& prompt1,
                   const std::string& prompt2)
{
    Dialogue dialogue{heading + prompt1, {}, {}};
    std::size_t pos = 0;
    dialogue.first = read_integer(in, pos);
    if (dialogue.first.value) {
        dialogue.out += prompt2;
        dialogue.second = read_integer(in, pos);
    }
    return dialogue;
}

harness::Outcome sum_model(std::string_view in)
{
    auto [out, read1, read2] = two_reads(in, programs::sum_heading, programs::sum_first, programs::sum_second);
    if (!read1.value || !read2.value) {
        return stopped(out, programs::sum_two_integers, read1.value ? read2.why : read1.why);
    }
    const std::int64_t first = *read1.value;
    const std::int64_t second = *read2.value;
    out += programs::sum_result(std::to_string(first), std::to_string(second), std::to_string(first + second));
    return {out, "", 0};
}

// The quotient and remainder are not computed here: the printed pair must be the one pair that
// satisfies the definition of truncating division. Where it does not, the model expects a text
// that says what the pair must be, which no program prints.
harness::Outcome quotient_model(std::string_view in, const harness::Outcome& actual)
{
    auto [out, read1, read2] =
        two_reads(in, programs::quotient_heading, programs::dividend_prompt, programs::divisor_prompt);
    if (!read1.value || !read2.value) {
        return stopped(out, programs::quotient_remainder, read1.value ? read2.why : read1.why);
    }
    const std::int64_t dividend = *read1.value;
    const std::int64_t divisor = *read2.value;
    if (divisor == 0) {
        return stopped(out, programs::quotient_remainder, programs::by_zero);
    }
    // Take the two numbers from what the program printed, between the words that stand before
    // each (the result's text without its numbers), then hold them to the definition.
    const std::string words = programs::quotient_result("", "");
    const std::string_view label =
        std::string_view(words).substr(words.find('\n'), words.size() - 1 - words.find('\n'));
    const std::string_view printed(actual.out);
    std::int64_t quotient = 0;
    std::int64_t remainder = 0;
    const char* p = printed.data() + std::min(out.size() + words.find('\n'), printed.size());
    const char* end = printed.data() + printed.size();
    auto parsed = std::from_chars(p, end, quotient);
    if (parsed.ec == std::errc{} &&
        std::string_view(parsed.ptr, static_cast<std::size_t>(end - parsed.ptr)).starts_with(label)) {
        parsed = std::from_chars(parsed.ptr + label.size(), end, remainder);
    }
    constexpr std::int64_t bound = std::int64_t{1} << 32;  // keeps the checks below from overflowing
    const bool bounded = quotient > -bound && quotient < bound && remainder > -bound && remainder < bound;
    const bool exact = bounded && dividend == quotient * divisor + remainder;
    const bool smaller = bounded && std::llabs(remainder) < std::llabs(divisor);
    const bool sign = remainder == 0 || (remainder < 0) == (dividend < 0);
    if (!exact || !smaller || !sign) {
        const std::string wanted =
            "<what truncates " + std::to_string(dividend) + " / " + std::to_string(divisor) + ">";
        return {out + programs::quotient_result(wanted, wanted), "", 0};
    }
    out += programs::quotient_result(std::to_string(quotient), std::to_string(remainder));
    return {out, "", 0};
}

harness::Outcome ascii_model(std::string_view in)
{
    std::string out = programs::ascii_prompt;
    std::size_t pos = 0;
    while (pos < in.size() && is_space(in[pos])) {
        ++pos;
    }
    if (pos == in.size()) {
        return stopped(out, programs::ascii_value, programs::no_character);
    }
    const auto byte = static_cast<unsigned char>(in[pos]);
    const int code = byte < 128 ? byte : byte - 256;
    out += programs::ascii_result(std::string(1, in[pos]), std::to_string(code));
    return {out, "", 0};
}

// Pieces that random inputs are made of: the white space, signs, numbers and junk that matter
// to the read rules. Joined without separators they also make words like "17abc" or "--5".
const std::vector<std::string> pieces = {
    " ",
    "  ",
    "\t",
    "\r\n",
    "\v",
    "\f",
    "\n",
    "\n\n",
    "+",
    "-",
    "++",
    "--",
    "+-",
    "0",
    "-0",
    "007",
    "-00012",
    "1",
    "-1",
    "5",
    "-5",
    "17",
    "-17",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "4294967296",
    "12345678901234567890",
    "abc",
    "x",
    "Z",
    "0x1f",
    "1e5",
    "3.5",
    ",",
};

std::string make_input(std::mt19937_64& random)
{
    std::string input;
    const auto count = std::uniform_int_distribution<int>(0, 7)(random);
    for (int i = 0; i < count; ++i) {
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
            case 0:  // any byte
                input += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
                break;
            case 1:  // any number in range
                input += std::to_string(std::uniform_int_distribution<std::int32_t>(INT32_MIN, INT32_MAX)(random));
                break;
            default:
                input += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
    }
    return input;
}

std::uint64_t seed()
{
    if (const char* fixed = std::getenv("PROVA_SEED")) {
        return std::strtoull(fixed, nullptr, 10);
    }
    return std::random_device{}();
}

struct Subject {
    std::string name;
    std::string program;
    harness::Outcome (*model)(std::string_view input, const harness::Outcome& actual);

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Subject& c, std::ostream* os) { *os << c.name; }
};

const Subject subjects[] = {
    {"SumTwoIntegers", programs::sum_two_integers,
     [](std::string_view in, const harness::Outcome&) { return sum_model(in); }},
    {"QuotientRemainder", programs::quotient_remainder, quotient_model},
    {"AsciiValue", programs::ascii_value, [](std::string_view in, const harness::Outcome&) { return ascii_model(in); }},
};

class RandomInput : public testing::TestWithParam<Subject> {};
INSTANTIATE_TEST_SUITE_P(Programs, RandomInput, testing::ValuesIn(subjects), testing::PrintToStringParamName());

TEST_P(RandomInput, MatchesTheModel)
{
    const Subject& s = GetParam();
    const std::uint64_t used = seed();
    SCOPED_TRACE("replay with PROVA_SEED=" + std::to_string(used));
    std::mt19937_64 random(used);

    std::vector<std::string> inputs;
    if (s.program == programs::ascii_value) {
        // Every byte value once, behind some white space and followed by more input.
        for (int byte = 0; byte < 256; ++byte) {
            inputs.push_back(make_input(random) + static_cast<char>(byte) + make_input(random));
        }
    }
    for (int run = 0; run < runs; ++run) {
        inputs.push_back(make_input(random));
    }

    for (const std::string& input : inputs) {
        const harness::Outcome actual = programs::run(s.program, input);
        const harness::Outcome expected = s.model(input, actual);
        ASSERT_EQ(actual, expected) << "input: \"" << harness::escaped(input) << "\"";
    }
}

}  // namespace
