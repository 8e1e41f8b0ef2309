/*
 * Pins down the text, number, random and file helpers, mostly through tables of input and expected
 * result that a loop runs row by row. Number formatting and parsing are tested with explicit
 * separators first, then with the process-wide ones, and finally against each other by reading
 * formatted text back. The conversion tables give equal weight to refused input, checking that a
 * failed conversion leaves its target alone. The random tests rely on fixed seeds, and the file
 * tests work inside a fresh temporary folder that is removed at the end.
 */
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>

namespace {

// The decimal separator comes first, the thousands separator second. Passing a set explicitly
// keeps the expected texts independent of the process-wide separators, which another test changes.
constexpr TFormatSettings kPoint{'.', ','};
constexpr TFormatSettings kComma{',', '.'};
const extended kNan = std::numeric_limits<extended>::quiet_NaN();
const extended kInf = std::numeric_limits<extended>::infinity();

// Restores the process-wide display separators after a test changes them.
struct DisplayFormatGuard {
    // Both separators are read when the guard is constructed, so it has to be declared before the
    // first setter call; a later guard would restore the changed values.
    char decimal = DecimalSeparator();
    char thousand = ThousandSeparator();
    // Runs on an early return from a failed ASSERT too, so the following tests in this process
    // still start with the original separators.
    ~DisplayFormatGuard()
    {
        SetDecimalSeparator(decimal);
        SetThousandSeparator(thousand);
    }
};

}  // namespace

TEST(FloatToStrF, FormatsRoundsAndSwitchesToExponentForm)
{
    // What digits means depends on the format: decimals for ffFixed and ffNumber, the minimum
    // exponent width for ffExponent. With precision 4 and digits 2, 1234.5 rounds to 1.235 and
    // gets the exponent +03. Rounding to the precision happens before the layout is chosen:
    // 999999999999999.9 has 15 integer digits, but rounds at 15 digits to 1E15, which has 16 and
    // needs exponent form. Rows with 0.1 and no L suffix start from the nearest double, whose
    // error becomes visible at 18 digits.
    struct Case {
        extended value;
        TFloatFormat format;
        int precision, digits;
        const char* expected;
    } const cases[] = {
        // Half away from zero on values exact in binary.
        {0.125L, ffFixed, 15, 2, "0.13"},
        {-0.125L, ffFixed, 15, 2, "-0.13"},
        {0.375L, ffFixed, 15, 2, "0.38"},
        {1.5L, ffFixed, 15, 0, "2"},
        {2.5L, ffFixed, 15, 0, "3"},
        {-2.5L, ffFixed, 15, 0, "-3"},
        {0.5L, ffFixed, 15, 0, "1"},
        {0.4L, ffFixed, 15, 0, "0"},
        {0.0009765625L, ffFixed, 15, 4, "0.0010"},
        {0.1, ffFixed, 15, 2, "0.10"},
        {1234.5678L, ffFixed, 18, 2, "1234.57"},
        {9.995L, ffFixed, 15, 2, "9.99"},  // 9.99499999... in binary: no rounding up
        // The significant-digit limit rounds before the decimals are laid out.
        {1.23456L, ffFixed, 3, 4, "1.2300"},
        {1.23456789012345678L, ffFixed, 15, 18, "1.234567890123460000"},
        {0.1, ffFixed, 18, 18, "0.100000000000000006"},
        {0.1, ffFixed, 15, 18, "0.100000000000000000"},
        // More integer digits than the precision allows: exponent form.
        {123456789012345678.0L, ffFixed, 18, 2, "123456789012345678.00"},
        {123456789012345678.0L, ffFixed, 15, 2, "1.23456789012346E+17"},
        {1e20L, ffFixed, 15, 2, "1.00000000000000E+20"},
        {999999999999999.9L, ffFixed, 15, 2, "1.00000000000000E+15"},
        {999999999999999.0L, ffFixed, 15, 2, "999999999999999.00"},
        {1e300L, ffFixed, 15, 3, "1.00000000000000E+300"},
        // Minus zero, or a negative value that rounds to zero, has no sign.
        {-0.0L, ffFixed, 15, 2, "0.00"},
        {-0.001L, ffFixed, 15, 2, "0.00"},
        {-0.0L, ffGeneral, 15, 0, "0"},
        {0.0L, ffFixed, 18, 1, "0.0"},
        // Thousands separators.
        {1234567.891L, ffNumber, 15, 2, "1,234,567.89"},
        {-1234.5L, ffNumber, 15, 1, "-1,234.5"},
        {123.0L, ffNumber, 15, 0, "123"},
        {999.9996L, ffNumber, 15, 3, "1,000.000"},
        // General: shortest text, exponent for small and long numbers.
        {0.1, ffGeneral, 15, 0, "0.1"},
        {0.1, ffGeneral, 18, 0, "0.100000000000000006"},
        {0.0001L, ffGeneral, 15, 0, "0.0001"},
        {0.00001L, ffGeneral, 15, 0, "1E-5"},
        {1.5e-7L, ffGeneral, 15, 0, "1.5E-7"},
        {1.0L / 3, ffGeneral, 15, 0, "0.333333333333333"},
        {2.0L / 3, ffGeneral, 15, 0, "0.666666666666667"},
        {100.0L, ffGeneral, 15, 0, "100"},
        {-2.5L, ffGeneral, 15, 0, "-2.5"},
        {123456789012345.0L, ffGeneral, 15, 0, "123456789012345"},
        {1e15L, ffGeneral, 15, 0, "1E15"},
        {1e20L, ffGeneral, 15, 0, "1E20"},
        {1e4000L, ffGeneral, 15, 0, "1E4000"},
        {std::numeric_limits<extended>::denorm_min(), ffGeneral, 15, 0, "3.64519953188247E-4951"},
        // Exponent: precision digits in all, signed exponent of at least
        // `digits` digits.
        {1234.5L, ffExponent, 4, 2, "1.235E+03"},
        {0.00123L, ffExponent, 3, 0, "1.23E-3"},
        {0.0L, ffExponent, 3, 2, "0.00E+00"},
        {-1e100L, ffExponent, 2, 4, "-1.0E+0100"},
        // Not numbers.
        {kNan, ffFixed, 15, 2, "NAN"},
        {kInf, ffFixed, 15, 2, "INF"},
        {-kInf, ffGeneral, 15, 0, "-INF"},
    };
    for (const Case& c : cases) {
        // The comparison is on the whole text; the value is narrowed to double only for the
        // failure message.
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, kPoint), c.expected)
            << "value " << static_cast<double>(c.value) << " format " << c.format << " precision " << c.precision
            << " digits " << c.digits;
    }
}

TEST(FloatToStrF, DisplayTextsFollowTheProcessWideSeparators)
{
    DisplayFormatGuard guard;
    // Explicit settings win over the process-wide separators, which have not been changed yet at
    // this point.
    EXPECT_EQ(FloatToStrF(1234.5L, ffNumber, 15, 2, kComma), "1.234,50");
    SetDecimalSeparator(',');
    SetThousandSeparator(' ');
    EXPECT_EQ(FloatToStrF(1234.5L, ffNumber, 15, 2), "1 234,50");
    EXPECT_EQ(FloatToStr(0.25L), "0,25");
    // FileFormatSettings keeps the decimal point although the display separator is now a comma, so
    // text written with it does not vary with the display settings.
    EXPECT_EQ(FloatToStr(0.25L, FileFormatSettings), "0.25");
    // Parsing by default follows the display separator as well.
    EXPECT_EQ(StrToFloat("1,5"), 1.5L);
    // The point is neither the decimal separator now nor skipped as grouping, so the text is
    // refused instead of being read as 15.
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
}

TEST(StrToFloat, AcceptsPlainDecimalNumbersOnly)
{
    // Surrounding blanks are allowed, but inner ones are not, and grouping separators are refused
    // even where the settings name them: "1,000" fails with kPoint. One side of the decimal
    // separator may be empty, not both. The two ends of the range differ: 1e-5000 is accepted as
    // zero, while 1e5000 fails.
    struct Case {
        const char* text;
        TFormatSettings settings;
        bool ok;
        extended value;
    } const cases[] = {
        {"1.5", kPoint, true, 1.5L},
        {"  1.5 \t", kPoint, true, 1.5L},
        {"-2", kPoint, true, -2.0L},
        {"+3.25", kPoint, true, 3.25L},
        {"1e3", kPoint, true, 1000.0L},
        {"1.5E-3", kPoint, true, 1.5e-3L},
        {"2.5e+2", kPoint, true, 250.0L},
        {".5", kPoint, true, 0.5L},
        {"5.", kPoint, true, 5.0L},
        {"0.1", kPoint, true, 0.1L},  // nearest extended, not the double
        {"1e-5000", kPoint, true, 0.0L},
        {"1,5", kComma, true, 1.5L},
        {"1,5", kPoint, false, 0},
        {"1.5", kComma, false, 0},
        {"1,000", kPoint, false, 0},
        {"1.2.3", kPoint, false, 0},
        {"", kPoint, false, 0},
        {"  ", kPoint, false, 0},
        {"-", kPoint, false, 0},
        {".", kPoint, false, 0},
        {"abc", kPoint, false, 0},
        {"12abc", kPoint, false, 0},
        {"1e", kPoint, false, 0},
        {"1e+", kPoint, false, 0},
        {"- 1", kPoint, false, 0},
        {"0x10", kPoint, false, 0},
        {"INF", kPoint, false, 0},
        {"NAN", kPoint, false, 0},
        {"1e5000", kPoint, false, 0},
    };
    for (const Case& c : cases) {
        // The starting value appears in no row, so a write by a failed conversion would show.
        extended value = -12345;
        EXPECT_EQ(TryStrToFloat(c.text, value, c.settings), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(value, -12345) << "a failed conversion leaves the target alone: \"" << c.text << '"';
    }

    // The range check follows the target type: 1e400 fits an extended but exceeds the largest
    // double, about 1.8e308, so this overload must refuse it.
    double d = 0;
    EXPECT_TRUE(TryStrToFloat("1e300", d, kPoint));
    EXPECT_FALSE(TryStrToFloat("1e400", d, kPoint)) << "beyond the double range";
    EXPECT_EQ(StrToFloatDef("junk", 7.0L, kPoint), 7.0L);
    // Caught by hand because the message is checked as well as the type; it must quote the
    // offending text.
    try {
        StrToFloat("junk", kPoint);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'junk' is not a valid floating point value");
    }
}

TEST(StrToFloat, FormattedTextsReadBackExactly)
{
    const extended values[] = {0.1L, 1.0L / 3, -2.5e-7L, 1e20L, 40960.0L, 123456.789L};
    for (extended v : values) {
        const String text = FloatToStrF(v, ffGeneral, 18, 0, kPoint);
        extended back = 0;
        ASSERT_TRUE(TryStrToFloat(text, back, kPoint)) << text;
        // 18 significant digits pin a 64-bit mantissa to within one step.
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * 2e-18L) << text;
        // Seventeen significant digits identify a double uniquely, so this round trip must be
        // exact, unlike the extended one above, which is allowed a tiny relative error.
        const double d = static_cast<double>(v);
        EXPECT_EQ(static_cast<double>(StrToFloat(FloatToStrF(d, ffGeneral, 17, 0, kPoint), kPoint)), d);
    }
}

TEST(StrToInt, DecimalAndHexadecimalWithin32Bits)
{
    // Decimal texts must fit the signed range, while hexadecimal ones need only fit 32 bits:
    // 0xFFFFFFFF becomes -1, but 0x100000000 needs a 33rd bit and fails. Both 0x and $ introduce
    // hexadecimal, and a minus sign may precede the prefix, so -0x10 gives -16.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } const cases[] = {
        {"42", true, 42},
        {" -7 ", true, -7},
        {"+5", true, 5},
        {"007", true, 7},
        {"0x1F", true, 31},
        {"0XFF", true, 255},
        {"$10", true, 16},
        {"-0x10", true, -16},
        // A hexadecimal text is a bit pattern: colour values keep their bits.
        {"0xFFFFFFFF", true, -1},
        {"0xFF00000F", true, static_cast<int>(0xFF00000Fu)},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"9999999999", false, 0},
        {"0x100000000", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        // Failing rows must leave this marker in place; the second check below expects it whenever
        // ok is false.
        int value = -999;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : -999) << '"' << c.text << '"';
    }
    EXPECT_EQ(StrToIntDef("x", 3), 3);
    try {
        StrToInt("x");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    // The bit-pattern rule holds at 64 bits too: sixteen F digits set every bit, which reads as
    // -1. One past the signed maximum in decimal is refused, so the next line gets its default.
    EXPECT_EQ(StrToInt64("0xFFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 1), 1);
    EXPECT_EQ(IntToStr(-16777201), "-16777201");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(IntToHex(0xFF00000Fu, 8), "FF00000F");
    // The second argument is a minimum width, filled with leading zeros.
    EXPECT_EQ(IntToHex(0x1A, 4), "001A");
}

TEST(TruncSat, TruncatesTowardZeroAndSaturates)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Only the whole part counts against the limits: -2147483647.5 truncates to -2147483647
    // without saturating. Infinities go to the nearer limit, and NaN, which has no nearer limit,
    // gives 0.
    struct Case {
        extended value;
        int expected;
    } const cases[] = {
        {0.999L, 0},           {-0.999L, 0},          {1.999L, 1},     {-1.999L, -1},
        {1e30L, kMax},         {-1e30L, kMin},        {kNan, 0},       {kInf, kMax},
        {-kInf, kMin},         {2147483647.9L, kMax}, {2147483648.0L, kMax},
        {-2147483648.9L, kMin}, {-2147483649.0L, kMin}, {-2147483647.5L, -2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncSat(c.value), c.expected) << static_cast<double>(c.value);

    constexpr auto kMax64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin64 = std::numeric_limits<std::int64_t>::min();
    // A 64-bit mantissa holds 2^63 - 1 exactly, where a double would round it to 2^63. This row
    // therefore tests the limit itself and the next one the first value beyond it.
    EXPECT_EQ(TruncSat<std::int64_t>(9223372036854775807.0L), kMax64);  // exact in extended
    EXPECT_EQ(TruncSat<std::int64_t>(9223372036854775808.0L), kMax64);
    EXPECT_EQ(TruncSat<std::int64_t>(-9223372036854775808.0L), kMin64);
    EXPECT_EQ(TruncSat<std::int64_t>(-1e19L), kMin64);
    // 2^62 takes 63 bits and the half one more, so the value just fits the mantissa and truncation
    // has a real fraction to drop.
    EXPECT_EQ(TruncSat<std::int64_t>(-4611686018427387904.5L), -4611686018427387904LL);
    // The limits come from the target type, so an unsigned target clamps negative values to 0.
    EXPECT_EQ(TruncSat<std::uint8_t>(300.0L), 255);
    EXPECT_EQ(TruncSat<std::uint8_t>(-5.0L), 0);
    EXPECT_EQ(TruncSat<std::uint8_t>(254.9L), 254);
    EXPECT_EQ(TruncSat<std::int16_t>(32767.5L), 32767);
    EXPECT_EQ(TruncSat<std::int16_t>(-40000.0L), -32768);
    EXPECT_EQ(TruncSat<std::uint64_t>(1.8446744073709551615e19L), std::numeric_limits<std::uint64_t>::max());

    // Halves round away from zero, as in ffFixed formatting; NaN and overflow follow the TruncSat
    // results.
    EXPECT_EQ(RoundSat(2.5L), 3);
    EXPECT_EQ(RoundSat(-2.5L), -3);
    EXPECT_EQ(RoundSat(0.49L), 0);
    EXPECT_EQ(RoundSat(kNan), 0);
    EXPECT_EQ(RoundSat(1e30L), kMax);
}

// Log2 must be exact for powers of two: if 4096 gave slightly more than 12, Ceil would return 13
// and the size would double to 8192. For 22050 the logarithm is about 14.4, so Ceil gives 15 and
// the size is 32768.
TEST(MathHelpers, CeilFloorAndLog2)
{
    EXPECT_EQ(Ceil(1.2L), 2);
    EXPECT_EQ(Ceil(-1.2L), -1);
    EXPECT_EQ(Floor(-1.2L), -2);
    EXPECT_EQ(Floor(3.0L), 3);
    EXPECT_EQ(Floor(1e30L), std::numeric_limits<int>::max());
    EXPECT_EQ(Ceil(kNan), 0);
    EXPECT_EQ(Floor64(-1e30L), std::numeric_limits<std::int64_t>::min());
    // The next power of two of a count, as the transform sizes are chosen.
    for (auto [n, power] : {std::pair{4096, 4096}, {22050, 32768}, {1000, 1024}, {1, 1}})
        EXPECT_EQ(std::pow(2.0L, Ceil(Log2(n))), power) << n;
}

TEST(Random, SeededSequencesRepeatAndHaveTheRightDistribution)
{
    // Reseeding with the same number must restart the sequence, so the values are compared for
    // exact equality.
    RandSeed(7);
    const extended first = Random();
    const extended second = Random();
    RandSeed(7);
    EXPECT_EQ(Random(), first);
    EXPECT_EQ(Random(), second);
    EXPECT_NE(first, second);

    // A fixed seed makes the statistical checks below give the same outcome on every run of the
    // same generator.
    RandSeed(12345);
    const int n = 20000;
    extended sum = 0;
    std::set<int> seen;
    for (int i = 0; i < n; ++i) {
        const extended u = Random();
        ASSERT_GE(u, 0.0L);
        ASSERT_LT(u, 1.0L);
        sum += u;
        const int k = Random(10);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 10);
        seen.insert(k);
    }
    // The mean of 20000 uniform values has a standard error of about 0.29 / 141 = 0.002, so the
    // tolerance is roughly five of them.
    EXPECT_NEAR(static_cast<double>(sum / n), 0.5, 0.01);
    EXPECT_EQ(seen.size(), 10u);
    // An empty range gives 0.
    EXPECT_EQ(Random(0), 0);

    // Sums of values and of squares are enough for both checks: the deviation is the root of the
    // mean square minus the squared mean. For mean 3 and deviation 2 the mean square should be
    // near 13, and 13 - 9 = 4.
    extended gs = 0, gs2 = 0;
    for (int i = 0; i < n; ++i) {
        const extended g = RandG(3.0L, 2.0L);
        gs += g;
        gs2 += g * g;
    }
    const extended mean = gs / n;
    EXPECT_NEAR(static_cast<double>(mean), 3.0, 0.05);
    EXPECT_NEAR(static_cast<double>(std::sqrt(gs2 / n - mean * mean)), 2.0, 0.05);
}

TEST(StringHelpers, CaseTrimAndFileNames)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    // Only ASCII letters change case; the bytes of the accented letter must come through
    // untouched.
    EXPECT_EQ(UpperCase("Device1é"), "DEVICE1é");
    EXPECT_EQ(LowerCase("DeViCe"), "device");
    EXPECT_TRUE(SameText("ChannelA", "CHANNELa"));
    EXPECT_FALSE(SameText("Channel", "ChannelA"));
    // Case is ignored, so c against D decides the order. A plain byte comparison would put "ABD"
    // first, since capitals have lower codes.
    EXPECT_LT(CompareText("abc", "ABD"), 0);

    // Path and file name together give back the input, and a backslash counts as a delimiter too.
    // The extension is looked for only after the last delimiter, so the dot in /opt/k.d/run does
    // not count and .INI is appended rather than replacing anything.
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* ext;
        const char* withIni;
    } const cases[] = {
        {"/opt/k/korvelle", "/opt/k/", "korvelle", "", "/opt/k/korvelle.INI"},
        {"/opt/k/korvelle.exe", "/opt/k/", "korvelle.exe", ".exe", "/opt/k/korvelle.INI"},
        {"/opt/k.d/run", "/opt/k.d/", "run", "", "/opt/k.d/run.INI"},
        {"Help\\MainWindow.rtf", "Help\\", "MainWindow.rtf", ".rtf", "Help\\MainWindow.INI"},
        {"plain.cal", "", "plain.cal", ".cal", "plain.INI"},
        {"/", "/", "", "", "/.INI"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeFileExt(c.name, ".INI"), c.withIni) << c.name;
    }
    // Unlike ExtractFilePath, this drops the trailing delimiter.
    EXPECT_EQ(ExtractFileDir("/opt/k/korvelle"), "/opt/k");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt"), "/opt/");
}

TEST(FileHelpers, ExistenceAndFolderCreation)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/korvelle-sysutils-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const String root = pattern;
    const String deep = root + "/a/b/c";
    EXPECT_FALSE(DirectoryExists(deep));
    // None of a, b and c exists yet, so one call has to create all three levels.
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep)) << "a folder is not a file";
    const String file = deep + "/x.txt";
    EXPECT_FALSE(FileExists(file));
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(RenameFile(file, deep + "/y.txt"));
    EXPECT_TRUE(DeleteFile(deep + "/y.txt"));
    // The file is already gone, and deleting a missing file must report failure.
    EXPECT_FALSE(DeleteFile(deep + "/y.txt"));
    EXPECT_EQ(GetCurrentDir(), fs::current_path().string());
    // Deleting the file left the nested folders behind, so the whole tree is removed here.
    fs::remove_all(root);
}
