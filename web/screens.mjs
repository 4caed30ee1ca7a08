// The screens the page must show: each one a program, the keys a person types at each prompt,
// and the bytes (one a character, as in C++) that a Linux terminal shows for them with the
// programs built with libc++, which starts every message on a terminal with a line feed, as the
// cursor's place is never known there. Keys (typed, "pasted" in one go, or Ctrl-D and Ctrl-C
// from the page's "buttons"): "\n" Enter, "\t" Tab, "\x01" Ctrl-A, "\x04" Ctrl-D, "\x03" Ctrl-C,
// "\x7f" Backspace, "\x15" Ctrl-U, "\x17" Ctrl-W.
const sumHeading = "- Sum of Two integers -\r\n";
const quotientHeading = "- Quotient & Remainder -\r\n";
const notANumber = "sum_two_integers: expected a whole number\r\n";
const sumEnded = "sum_two_integers: end of input: expected a whole number\r\n";
const quotientEnded = "quotient_remainder: end of input: expected a whole number\r\n";
const byZero = "quotient_remainder: division by zero\r\n";
const asciiEnded = "ascii_value: end of input: expected a character\r\n";
const outOfRange = "number out of range: allowed -2147483648 to 2147483647\r\n";

export const screens = [
    // The results.
    ["HelloWords", "hello_words", [], "Hello C++ World from Tolbrane and the Brenlox! \r\n", 0],
    [
        "SwapNumbers",
        "swap_numbers",
        [],
        "Swap Numbers (Using Temporary Variable)\r\nBefore swapping.\r\na = 5, b = 10\r\n\r\nAfter swapping.\r\n" +
            "a = 10, b = 5\r\n\r\nSwap Numbers Without Using Temporary Variable\r\nBefore swapping.\r\na = 5, b = 10\r\n" +
            "\r\nAfter swapping.\r\na = 10, b = 5\r\n",
        0,
    ],
    [
        "SumExactBeyondTheRange",
        "sum_two_integers",
        [
            ["Int1: ", "2147483647\n"],
            ["Int2: ", "1\n"],
        ],
        sumHeading + "Int1: 2147483647\r\nInt2: 1\r\n2147483647 + 1 = 2147483648\r\n",
        0,
    ],
    ["SumOnOneLine", "sum_two_integers", [["Int1: ", "3 -5\n"]], sumHeading + "Int1: 3 -5\r\nInt2: 3 + -5 = -2\r\n", 0],
    [
        "SumStopsAtTheDot",
        "sum_two_integers",
        [
            ["Int1: ", "3\n"],
            ["Int2: ", "4.5\n"],
        ],
        sumHeading + "Int1: 3\r\nInt2: 4.5\r\n3 + 4 = 7\r\n",
        0,
    ],
    [
        "SumSecondEndedByCtrlD",
        "sum_two_integers",
        [
            ["Int1: ", "3\n"],
            ["Int2: ", "4x\x04"],
        ],
        sumHeading + "Int1: 3\r\nInt2: 4x3 + 4 = 7\r\n",
        0,
    ],
    [
        "QuotientTruncates",
        "quotient_remainder",
        [
            ["Enter dividend: ", "-17\n"],
            ["Enter divisor: ", "5\n"],
        ],
        quotientHeading + "Enter dividend: -17\r\nEnter divisor: 5\r\nQuotient = -3\r\nRemainder = -2\r\n",
        0,
    ],
    [
        "QuotientStopsAtTheDot",
        "quotient_remainder",
        [
            ["Enter dividend: ", "17\n"],
            ["Enter divisor: ", "5.9\n"],
        ],
        quotientHeading + "Enter dividend: 17\r\nEnter divisor: 5.9\r\nQuotient = 3\r\nRemainder = 2\r\n",
        0,
    ],
    [
        "AsciiTakesTheFirstByte",
        "ascii_value",
        [["Enter a character: ", "hello\n"]],
        "Enter a character: hello\r\nASCII Value of h is 104",
        0,
    ],
    [
        "AsciiOfAByteOfUtf8",
        "ascii_value",
        [["Enter a character: ", "\u00e9\n"]],
        "Enter a character: \xc3\xa9\r\nASCII Value of \xc3 is -61",
        0,
    ],

    // Each error: after Enter, an empty line first; after Ctrl-D or at once, the message on the
    // next line.
    ["SumRejectsAWord", "sum_two_integers", [["Int1: ", "abc\n"]], sumHeading + "Int1: abc\r\n\r\n" + notANumber, 1],
    [
        "SumRejectsAWordEndedByCtrlD",
        "sum_two_integers",
        [["Int1: ", "abc\x04"]],
        sumHeading + "Int1: abc\r\n" + notANumber,
        1,
    ],
    ["SumRejectsALoneMinus", "sum_two_integers", [["Int1: ", "-\n"]], sumHeading + "Int1: -\r\n\r\n" + notANumber, 1],
    ["SumRejectsALonePlus", "sum_two_integers", [["Int1: ", "+\n"]], sumHeading + "Int1: +\r\n\r\n" + notANumber, 1],
    [
        "SumRejectsTheRestOfALine",
        "sum_two_integers",
        [["Int1: ", "12abc\n"]],
        sumHeading + "Int1: 12abc\r\nInt2: \r\n" + notANumber,
        1,
    ],
    [
        "SumOutOfRange",
        "sum_two_integers",
        [["Int1: ", "2147483648\n"]],
        sumHeading + "Int1: 2147483648\r\n\r\nsum_two_integers: " + outOfRange,
        1,
    ],
    [
        "SumOutOfRangeBelow",
        "sum_two_integers",
        [
            ["Int1: ", "1\n"],
            ["Int2: ", "-2147483649\n"],
        ],
        sumHeading + "Int1: 1\r\nInt2: -2147483649\r\n\r\nsum_two_integers: " + outOfRange,
        1,
    ],
    [
        "QuotientByZero",
        "quotient_remainder",
        [
            ["Enter dividend: ", "17\n"],
            ["Enter divisor: ", "0\n"],
        ],
        quotientHeading + "Enter dividend: 17\r\nEnter divisor: 0\r\n\r\n" + byZero,
        1,
    ],
    [
        "QuotientByZeroOnOneLine",
        "quotient_remainder",
        [["Enter dividend: ", "17 0\n"]],
        quotientHeading + "Enter dividend: 17 0\r\nEnter divisor: \r\n" + byZero,
        1,
    ],
    [
        "QuotientRejectsAWord",
        "quotient_remainder",
        [["Enter dividend: ", "abc\n"]],
        quotientHeading + "Enter dividend: abc\r\n\r\nquotient_remainder: expected a whole number\r\n",
        1,
    ],
    [
        "QuotientOutOfRange",
        "quotient_remainder",
        [
            ["Enter dividend: ", "17\n"],
            ["Enter divisor: ", "99999999999\n"],
        ],
        quotientHeading + "Enter dividend: 17\r\nEnter divisor: 99999999999\r\n\r\nquotient_remainder: " + outOfRange,
        1,
    ],

    // Ctrl-D at each prompt, after an empty line, and after digits (the first Ctrl-D passes them
    // on, the second ends the input).
    ["SumEndsAtTheFirstPrompt", "sum_two_integers", [["Int1: ", "\x04"]], sumHeading + "Int1: \r\n" + sumEnded, 1],
    [
        "SumEndsAfterAnEmptyLine",
        "sum_two_integers",
        [["Int1: ", "\n\x04"]],
        sumHeading + "Int1: \r\n\r\n" + sumEnded,
        1,
    ],
    [
        "SumEndsAtTheSecondPrompt",
        "sum_two_integers",
        [
            ["Int1: ", "3\n"],
            ["Int2: ", "\x04"],
        ],
        sumHeading + "Int1: 3\r\nInt2: \r\n" + sumEnded,
        1,
    ],
    [
        "SumEndsAfterDigits",
        "sum_two_integers",
        [["Int1: ", "12\x04\x04"]],
        sumHeading + "Int1: 12Int2: \r\n" + sumEnded,
        1,
    ],
    [
        "SumEndsAfterTheSecondDigits",
        "sum_two_integers",
        [
            ["Int1: ", "3\n"],
            ["Int2: ", "4\x04\x04"],
        ],
        sumHeading + "Int1: 3\r\nInt2: 43 + 4 = 7\r\n",
        0,
    ],
    ["SumEndsAfterASign", "sum_two_integers", [["Int1: ", "-\x04\x04"]], sumHeading + "Int1: -\r\n" + notANumber, 1],
    [
        "QuotientEndsAtTheFirstPrompt",
        "quotient_remainder",
        [["Enter dividend: ", "\x04"]],
        quotientHeading + "Enter dividend: \r\n" + quotientEnded,
        1,
    ],
    [
        "QuotientEndsAtTheSecondPrompt",
        "quotient_remainder",
        [
            ["Enter dividend: ", "17\n"],
            ["Enter divisor: ", "\x04"],
        ],
        quotientHeading + "Enter dividend: 17\r\nEnter divisor: \r\n" + quotientEnded,
        1,
    ],
    [
        "QuotientEndsAfterDigits",
        "quotient_remainder",
        [["Enter dividend: ", "17\x04\x04"]],
        quotientHeading + "Enter dividend: 17Enter divisor: \r\n" + quotientEnded,
        1,
    ],
    [
        "QuotientByZeroEndedByCtrlD",
        "quotient_remainder",
        [
            ["Enter dividend: ", "17\n"],
            ["Enter divisor: ", "0\x04\x04"],
        ],
        quotientHeading + "Enter dividend: 17\r\nEnter divisor: 0\r\n" + byZero,
        1,
    ],
    [
        "QuotientByZeroBeforeTextEndedByCtrlD",
        "quotient_remainder",
        [
            ["Enter dividend: ", "17\n"],
            ["Enter divisor: ", "0x\x04"],
        ],
        quotientHeading + "Enter dividend: 17\r\nEnter divisor: 0x\r\n" + byZero,
        1,
    ],
    ["AsciiEndsAtOnce", "ascii_value", [["Enter a character: ", "\x04"]], "Enter a character: \r\n" + asciiEnded, 1],
    [
        "AsciiEndsAfterAnEmptyLine",
        "ascii_value",
        [["Enter a character: ", "\n\x04"]],
        "Enter a character: \r\n\r\n" + asciiEnded,
        1,
    ],
    [
        "AsciiEndsAfterBlanks",
        "ascii_value",
        [["Enter a character: ", "  \x04\x04"]],
        "Enter a character:   \r\n" + asciiEnded,
        1,
    ],

    // Editing the line: Backspace takes a whole character (a tab back to where it started, a
    // control character's two cells), Ctrl-U the line, Ctrl-W a word.
    [
        "AsciiBackspaceErasesACharacter",
        "ascii_value",
        [["Enter a character: ", "\u00e9\x7fA\n"]],
        "Enter a character: \xc3\xa9\b \bA\r\nASCII Value of A is 65",
        0,
    ],
    [
        "SumBackspaceErasesADigit",
        "sum_two_integers",
        [
            ["Int1: ", "19\x7f2\n"],
            ["Int2: ", "3\n"],
        ],
        sumHeading + "Int1: 19\b \b2\r\nInt2: 3\r\n12 + 3 = 15\r\n",
        0,
    ],
    [
        "SumCtrlUErasesTheLine",
        "sum_two_integers",
        [
            ["Int1: ", "99 8\x153\n"],
            ["Int2: ", "4\n"],
        ],
        sumHeading + "Int1: 99 8\b \b\b \b\b \b\b \b3\r\nInt2: 4\r\n3 + 4 = 7\r\n",
        0,
    ],
    [
        "SumCtrlWErasesAWord",
        "sum_two_integers",
        [["Int1: ", "1 23\x175\n"]],
        sumHeading + "Int1: 1 23\b \b\b \b5\r\nInt2: 1 + 5 = 6\r\n",
        0,
    ],
    [
        "QuotientCtrlWErasesBlanksAndAWord",
        "quotient_remainder",
        [
            ["Enter dividend: ", "8 -9 \x17\x17-6\n"],
            ["Enter divisor: ", "4\n"],
        ],
        quotientHeading +
            "Enter dividend: 8 -9 \b \b\b \b\b \b\b \b\b \b-6\r\nEnter divisor: 4\r\nQuotient = -1\r\nRemainder = -2\r\n",
        0,
    ],
    [
        "AsciiBackspaceErasesATab",
        "ascii_value",
        [["Enter a character: ", "\t\x7fB\n"]],
        "Enter a character: \t\b\b\b\b\bB\r\nASCII Value of B is 66",
        0,
    ],
    [
        "AsciiBackspaceErasesAControlCharacter",
        "ascii_value",
        [["Enter a character: ", "x\x01\x7f\x7fC\n"]],
        "Enter a character: x^A\b \b\b \b\b \bC\r\nASCII Value of C is 67",
        0,
    ],
    [
        "SumBackspaceOnAnEmptyLine",
        "sum_two_integers",
        [
            ["Int1: ", "\x7f\x7f5\n"],
            ["Int2: ", "6\n"],
        ],
        sumHeading + "Int1: 5\r\nInt2: 6\r\n5 + 6 = 11\r\n",
        0,
    ],

    // A line pasted ahead waits for the next read; Ctrl-C ends the program as SIGINT does.
    [
        "SumSecondLineTypedAhead",
        "sum_two_integers",
        [["Int1: ", "7\n8\n", "pasted"]],
        sumHeading + "Int1: 7\r\n8\r\nInt2: 7 + 8 = 15\r\n",
        0,
    ],
    ["SumInterrupted", "sum_two_integers", [["Int1: ", "12\x03"]], sumHeading + "Int1: 12^C", 130],
    ["AsciiInterrupted", "ascii_value", [["Enter a character: ", "\x03"]], "Enter a character: ^C", 130],
    // The buttons for keyboards without a Ctrl key.
    [
        "SumEndsByTheButton",
        "sum_two_integers",
        [["Int1: ", "\x04", "buttons"]],
        sumHeading + "Int1: \r\n" + sumEnded,
        1,
    ],
    [
        "AsciiInterruptedByTheButton",
        "ascii_value",
        [["Enter a character: ", "\x03", "buttons"]],
        "Enter a character: ^C",
        130,
    ],
].map(([name, program, steps, screen, status]) => ({ name, program, steps, screen, status }));
