/*
 * Turns floating-point numbers and integers into text and back without using a locale, and wraps
 * small string, file-name and POSIX file operations. Float formatting starts from an exact decimal
 * expansion, rounds it to a digit count and lays the digits out in fixed or exponent form. Parsing
 * trims blanks, checks the shape of the text and writes its output argument only on success; the
 * throwing and fallback variants are built on the Try forms. Overloads without a settings argument
 * take a copy of the process-wide display separators, which are the state these functions share.
 */
#include "vcl/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

Exception::Exception(String message) : message_(std::move(message)) {}

// ------------------------------------------------------------ display format

namespace {
// Two independent atomics with relaxed order: a reader gets a whole character, but the pair is not
// updated as a unit and orders no other data.
std::atomic<char> displayDecimal{'.'};
std::atomic<char> displayThousand{','};
}  // namespace

char DecimalSeparator() { return displayDecimal.load(std::memory_order_relaxed); }
void SetDecimalSeparator(char separator) { displayDecimal.store(separator, std::memory_order_relaxed); }
char ThousandSeparator() { return displayThousand.load(std::memory_order_relaxed); }
void SetThousandSeparator(char separator) { displayThousand.store(separator, std::memory_order_relaxed); }
TFormatSettings DisplayFormatSettings() { return TFormatSettings{DecimalSeparator(), ThousandSeparator()}; }

// ---------------------------------------------------------------- formatting

namespace {

// A finite value as 0.d1d2d3... x 10^exponent: digits without leading or
// trailing zeros (empty for zero).
struct Decimal {
    // Kept even when digits is empty, so minus zero and negative values that round to zero still
    // carry it; SignOf decides whether it shows.
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Restores the form the layout functions rely on: no trailing zeros, and exponent 0 whenever no
// digits are left.
void StripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The exact decimal expansion of a finite long double. A binary fraction
// m * 2^-k has a finite decimal expansion of at most digits(m) + k * log10(5)
// significant digits, so asking for that many gives every digit exactly and
// the later rounding sees the true value, not an already rounded one.
Decimal ExactDecimal(extended value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    // Zero has to be gone by now: with an empty mantissa the bit count below would be 64 and the
    // shift undefined.
    int binaryExponent = 0;
    const extended fraction = std::frexp(std::fabs(value), &binaryExponent);
    // frexp gives a fraction from 0.5 up to but not including 1, so scaling by 2^64 yields an
    // integer with its top bit set. The 64-bit mantissa of extended fits without loss.
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    int scale = binaryExponent - 64;
    // Moving trailing zero bits into the scale shows whether the value is an integer (scale 0 or
    // more) and otherwise how many binary places it needs. For 0.5 the mantissa 2^63 with scale
    // -64 becomes 1 with scale -1.
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    scale += zeros;
    int precision;
    // precision counts the digits after the point in scientific form. 0.30103 is about log10(2),
    // for the digits of an integer of binaryExponent bits; 0.69898 is just above log10(5), for the
    // digits each binary place adds. The constant 22 covers the at most 20 digits of a 64-bit
    // mantissa, and the final 2 makes up for truncation.
    if (scale >= 0)
        precision = static_cast<int>((binaryExponent + 1) * 0.30103) + 2;
    else
        precision = 22 + static_cast<int>(-scale * 0.69898) + 2;

    // The 32 extra characters hold the leading digit, the point and the exponent part, which is
    // short even at the ends of the extended range.
    std::string text(static_cast<std::size_t>(precision) + 32, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                      std::chars_format::scientific, precision);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    // "d.ddddde+XX"
    const std::size_t e = text.find('e');
    d.digits.reserve(e);
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            d.digits.push_back(text[i]);
    // to_chars puts the point after the first digit, Decimal puts it before, hence the extra 1:
    // 1234.5 is printed as 1.2345e+03 and stored as digits 12345 with exponent 4.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps `count` significant digits, rounding half away from zero: the
// magnitude goes up when the first dropped digit is 5 or more.
void RoundToDigits(Decimal& d, int count)
{
    // A negative count means the value is smaller than a tenth of the last place kept, so it
    // cannot round up. 0.0006 to two decimals has exponent -3 and count -1, and becomes zero.
    if (count < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    if (static_cast<std::size_t>(count) >= d.digits.size())
        return;
    // Looking at one digit is enough because the digits are exact. The double nearest 1.005 is
    // really 1.00499..., so to three digits the first dropped digit is 4 and the result is 1.00.
    const bool up = d.digits[static_cast<std::size_t>(count)] >= '5';
    d.digits.resize(static_cast<std::size_t>(count));
    if (up) {
        // Carries through trailing nines; i ends at the digit to raise, or at -1 when there is
        // none.
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            // All kept digits were nines, or none were kept, so a new leading 1 moves the value up
            // one power of ten. 9.996 to three digits becomes 1 with exponent 2, which is 10;
            // 0.006 to zero digits becomes 1 with exponent -1, which is 0.01.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    StripTrailingZeros(d);
}

// Reads '0' on both sides of the stored digits. This brings back stripped trailing zeros and
// supplies the zeros between the point and the first digit of a small value.
char DigitAt(const Decimal& d, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < d.digits.size() ? d.digits[static_cast<std::size_t>(index)]
                                                                           : '0';
}

// "-" only for a value that is still non-zero after rounding.
std::string SignOf(const Decimal& d) { return d.negative && !d.digits.empty() ? "-" : ""; }

std::string ExponentText(int exponent, int minDigits, bool alwaysSign)
{
    std::string text = exponent < 0 ? "-" : (alwaysSign ? "+" : "");
    std::string number = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(number.size()) < minDigits)
        number.insert(0, static_cast<std::size_t>(minDigits) - number.size(), '0');
    return "E" + text + number;
}

// d.ddd with `decimals` digits after the point (trailing zeros kept) and the
// exponent; `d` is already rounded.
std::string ExponentForm(const Decimal& d, int decimals, int minExponentDigits, bool alwaysSign, char separator)
{
    std::string text = SignOf(d);
    text += DigitAt(d, 0);
    if (decimals > 0) {
        text += separator;
        for (int i = 1; i <= decimals; ++i)
            text += DigitAt(d, i);
    }
    // The text has one digit before the point where Decimal has none, so the exponent drops by 1.
    // Zero has no meaningful exponent and shows 0.
    const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    return text + ExponentText(exponent, minExponentDigits, alwaysSign);
}

// The integer part and `decimals` decimals of a rounded value.
std::string FixedForm(const Decimal& d, int decimals, char separator, char thousands, bool grouped)
{
    std::string integer;
    if (d.digits.empty() || d.exponent <= 0) {
        integer = "0";
    } else {
        // Runs past the stored digits when the integer ends in zeros: 100 is stored as "1" with
        // exponent 3, and DigitAt supplies the other two.
        for (int i = 0; i < d.exponent; ++i)
            integer += DigitAt(d, i);
    }
    if (grouped && thousands != '\0') {
        std::string withGroups;
        const int n = static_cast<int>(integer.size());
        for (int i = 0; i < n; ++i) {
            // Separates wherever a multiple of three digits remains: 1234567 has n = 7, so
            // separators go in before i = 1 and i = 4, giving 1,234,567. A thousands character of
            // '\0' turns grouping off.
            if (i > 0 && (n - i) % 3 == 0)
                withGroups += thousands;
            withGroups += integer[static_cast<std::size_t>(i)];
        }
        integer = std::move(withGroups);
    }
    std::string text = SignOf(d) + integer;
    if (decimals > 0) {
        text += separator;
        // The index is negative for the zeros after the point: 0.005 has exponent -2, so the
        // decimals are read at -2, -1 and 0 and give "005".
        for (int i = 0; i < decimals; ++i)
            text += DigitAt(d, d.exponent + i);
    }
    return text;
}

}  // namespace

String FloatToStrF(extended value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    // NaN and the infinities must leave here, since ExactDecimal accepts finite values only.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, 18);
    Decimal d = ExactDecimal(value);
    const char separator = settings.DecimalSeparator;

    switch (format) {
    case ffExponent: {
        RoundToDigits(d, precision);
        return ExponentForm(d, precision - 1, std::clamp(digits, 0, 4), true, separator);
    }
    case ffFixed:
    case ffNumber: {
        // d.exponent + digits is the number of significant digits down to the last decimal shown:
        // 1234.5 with two decimals gives 4 + 2 = 6.
        digits = std::clamp(digits, 0, 18);
        // One rounding, at whichever comes first: the last decimal shown or
        // the last significant digit allowed.
        RoundToDigits(d, std::min(precision, d.exponent + digits));
        // Tested after rounding, because a carry can add an integer digit. 99.7 with precision 2
        // and no decimals rounds to 100, whose exponent 3 exceeds 2, so it is written "1.0E+2".
        if (!d.digits.empty() && d.exponent > precision) {
            Decimal e = ExactDecimal(value);
            RoundToDigits(e, precision);
            return ExponentForm(e, precision - 1, 0, true, separator);
        }
        return FixedForm(d, digits, separator, settings.ThousandSeparator, format == ffNumber);
    }
    case ffGeneral:
    default: {
        RoundToDigits(d, precision);
        if (d.digits.empty())
            return "0";
        // The limits apply to the 0.ddd form of the rounded value: 0.0001 has exponent -3 and
        // stays plain, while 0.00001 has -4 and reads "1E-5". No plus sign is written here, so
        // 1.5e20 reads "1.5E20".
        if (d.exponent > precision || d.exponent < -3) {
            const int decimals = static_cast<int>(d.digits.size()) - 1;
            return ExponentForm(d, decimals, std::clamp(digits, 0, 4), false, separator);
        }
        // Digits beyond the integer part become decimals: 1234.5 has 5 digits and exponent 4, so
        // one decimal. An integer such as 100 would give a negative count, which is raised to 0.
        const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
        return FixedForm(d, decimals, separator, '\0', false);
    }
    }
}

String FloatToStrF(extended value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, DisplayFormatSettings());
}

String FloatToStr(extended value, const TFormatSettings& settings)
{
    // Fifteen digits hide the binary error of a double: 0.1 is held as 0.1000000000000000055...,
    // and reads "0.1".
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

String FloatToStr(extended value) { return FloatToStr(value, DisplayFormatSettings()); }

String IntToStr(std::int64_t value) { return std::to_string(value); }

String IntToHex(std::uint64_t value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    // The body runs before the test so that zero still gives one digit. A digits argument below
    // the length of the text adds nothing and cuts nothing.
    do {
        text.insert(text.begin(), hex[value & 15]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

// ------------------------------------------------------------------ parsing

namespace {

// The cast keeps UTF-8 bytes above 127 from comparing as negative, and so as blanks, where char is
// signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Hexadecimal texts give the bit pattern of `bits` bits, so that colour
// values such as 0xFF00000F read back as the same (negative) integer.
bool ParseInteger(const String& text, int bits, std::int64_t& value)
{
    // bits must be 32 or 64, since the hexadecimal conversion below goes through a 32-bit integer
    // for anything but 64. value stays untouched when the function returns false.
    std::string_view s = TrimView(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // A prefix counts only when something follows it. A bare "0x" or "$" is left to the decimal
    // path, which refuses it.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    std::uint64_t magnitude = 0;
    // from_chars takes no sign for an unsigned type, so a second sign as in "--5" or "0x-5" fails.
    // Leftover characters and magnitudes beyond 64 bits are refused too.
    const auto result = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return false;

    // Shifting a 64-bit value by 64 is undefined, so the full mask is written separately.
    const std::uint64_t unsignedMax = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    const std::uint64_t signedMax = unsignedMax >> 1;
    std::int64_t result64;
    if (base == 16) {
        if (magnitude > unsignedMax)
            return false;
        // The pattern read as a signed number of `bits` bits (the
        // conversions below are modular).
        const std::uint64_t pattern = (negative ? 0 - magnitude : magnitude) & unsignedMax;
        result64 = bits == 64 ? static_cast<std::int64_t>(pattern)
                              : static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    } else {
        if (negative) {
            if (magnitude > signedMax + 1)
                return false;
            // The lowest value has no positive counterpart in the same width, so it is built as
            // -max - 1; converting and negating it directly would overflow with 64 bits.
            result64 = magnitude == signedMax + 1 ? -static_cast<std::int64_t>(signedMax) - 1
                                                  : -static_cast<std::int64_t>(magnitude);
        } else {
            if (magnitude > signedMax)
                return false;
            result64 = static_cast<std::int64_t>(magnitude);
        }
    }
    value = result64;
    return true;
}

}  // namespace

bool TryStrToInt64(const String& text, std::int64_t& value) { return ParseInteger(text, 64, value); }

bool TryStrToInt(const String& text, int& value)
{
    std::int64_t v = 0;
    if (!ParseInteger(text, 32, v))
        return false;
    // Lossless, because ParseInteger has already held the value to 32 signed bits.
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const String& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

int StrToIntDef(const String& text, int fallback)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

std::int64_t StrToInt64(const String& text)
{
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

std::int64_t StrToInt64Def(const String& text, std::int64_t fallback)
{
    std::int64_t value = 0;
    return TryStrToInt64(text, value) ? value : fallback;
}

bool TryStrToFloat(const String& text, extended& value, const TFormatSettings& settings)
{
    const std::string_view s = TrimView(text);
    // Rebuild the number with '.' so that the conversion below needs no
    // locale, checking its shape on the way.
    std::string plain;
    // A leading plus is dropped while copying, because from_chars accepts only a minus in front of
    // the number.
    plain.reserve(s.size());
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    // 1234.5 ends at 4 and 0.005 at -2, so the mantissa lies below 10 to this power. Added to the
    // written exponent, it tells an underflow from an overflow, which from_chars reports with the
    // same error code.
    int magnitude = 0;  // decimal position of the first non-zero digit
    bool seenNonZero = false;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++mantissaDigits;
            if (c != '0')
                seenNonZero = true;
            if (!seenPoint && seenNonZero)
                ++magnitude;
            else if (seenPoint && !seenNonZero)
                --magnitude;
            plain += c;
        } else if (c == settings.DecimalSeparator && !seenPoint) {
            // Only the separator from the settings counts. With ',' selected, "1.5" stops at the
            // point and is refused as leftover text.
            seenPoint = true;
            plain += '.';
        } else {
            break;
        }
    }
    // Refuses an empty text, a lone sign or separator, and words such as "INF" before they reach
    // from_chars, which would accept the last.
    if (mantissaDigits == 0)
        return false;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        const std::size_t start = i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain += s[i++];
        const std::size_t digitsStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            plain += s[i++];
        if (i == digitsStart)
            return false;
        // from_chars for integers takes no plus sign, so it is skipped here, although plain keeps
        // it.
        const char* first = s.data() + start + (s[start] == '+' ? 1 : 0);
        // Too many digits for a long: a large value of the same sign is enough for the range
        // decision below.
        if (std::from_chars(first, s.data() + i, exponent).ec != std::errc())
            exponent = s[start] == '-' ? -1000000 : 1000000;
    }
    if (i != s.size())
        return false;

    extended result = 0;
    const auto parsed = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is not a number.
        if (!seenNonZero || magnitude + exponent > 0)
            return false;
        // An underflow keeps its sign, so a tiny negative number becomes minus zero.
        result = plain.front() == '-' ? -0.0L : 0.0L;
    } else if (parsed.ec != std::errc() || parsed.ptr != plain.data() + plain.size()) {
        return false;
    }
    value = result;
    return true;
}

bool TryStrToFloat(const String& text, extended& value) { return TryStrToFloat(text, value, DisplayFormatSettings()); }

bool TryStrToFloat(const String& text, double& value, const TFormatSettings& settings)
{
    extended v = 0;
    // The range is checked before narrowing, since converting a larger extended value to double is
    // undefined or gives infinity. Values too small for a double are not refused.
    if (!TryStrToFloat(text, v, settings) || std::fabs(v) > std::numeric_limits<double>::max())
        return false;
    value = static_cast<double>(v);
    return true;
}

bool TryStrToFloat(const String& text, double& value) { return TryStrToFloat(text, value, DisplayFormatSettings()); }

extended StrToFloat(const String& text, const TFormatSettings& settings)
{
    extended value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

extended StrToFloat(const String& text) { return StrToFloat(text, DisplayFormatSettings()); }

extended StrToFloatDef(const String& text, extended fallback, const TFormatSettings& settings)
{
    extended value = 0;
    return TryStrToFloat(text, value, settings) ? value : fallback;
}

extended StrToFloatDef(const String& text, extended fallback)
{
    return StrToFloatDef(text, fallback, DisplayFormatSettings());
}

// ------------------------------------------------------------------ strings

String Trim(const String& s) { return String(TrimView(s)); }

String TrimLeft(const String& s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

String TrimRight(const String& s)
{
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

namespace {
// Changes only the 26 ASCII letters and keeps the byte count, so UTF-8 sequences come through
// intact.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

String UpperCase(const String& s)
{
    String r = s;
    std::transform(r.begin(), r.end(), r.begin(), Upper);
    return r;
}

String LowerCase(const String& s)
{
    String r = s;
    std::transform(r.begin(), r.end(), r.begin(), Lower);
    return r;
}

int CompareText(const String& a, const String& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned, which sorts UTF-8 sequences after ASCII. Letters are compared
        // in upper case, so '_' comes after them: "a_" is greater than "ab".
        const auto ca = static_cast<unsigned char>(Upper(a[i]));
        const auto cb = static_cast<unsigned char>(Upper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With a common prefix the shorter text sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Different lengths can be ruled out at once because case mapping never changes the length.
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// -------------------------------------------------------------------- files

namespace {
std::size_t LastDelimiter(const String& name)
{
    const std::size_t p = name.find_last_of("/\\");
    // npos when the name has no folder part; callers must test for it before doing arithmetic with
    // the result.
    return p;
}
}  // namespace

String ExtractFilePath(const String& fileName)
{
    const std::size_t p = LastDelimiter(fileName);
    return p == String::npos ? String() : fileName.substr(0, p + 1);
}

String ExtractFileDir(const String& fileName)
{
    const std::size_t p = LastDelimiter(fileName);
    if (p == String::npos)
        return String();
    // A separator in first place is the root folder and is kept: "/x" gives "/", not an empty
    // text.
    return p == 0 ? fileName.substr(0, 1) : fileName.substr(0, p);
}

String ExtractFileName(const String& fileName)
{
    const std::size_t p = LastDelimiter(fileName);
    return p == String::npos ? fileName : fileName.substr(p + 1);
}

String ExtractFileExt(const String& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t p = LastDelimiter(fileName);
    // A dot before the last separator belongs to a folder name, so "a.b/c" has no extension. A
    // name that starts with its only dot, such as ".profile", is all extension.
    if (dot == String::npos || (p != String::npos && dot < p))
        return String();
    return fileName.substr(dot);
}

String ChangeFileExt(const String& fileName, const String& extension)
{
    const String ext = ExtractFileExt(fileName);
    // The extension is appended as given, so it must bring its own dot; an empty one just removes
    // the old extension.
    return fileName.substr(0, fileName.size() - ext.size()) + extension;
}

String IncludeTrailingPathDelimiter(const String& path)
{
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        return path;
    return path + '/';
}

bool FileExists(const String& fileName)
{
    // The name goes to the system unchanged, and there a backslash is an ordinary character,
    // unlike in the name functions above. Any stat failure, including missing access rights, reads
    // as "does not exist".
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const String& directory)
{
    struct stat st {};
    return !directory.empty() && ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const String& directory)
{
    if (directory.empty())
        return false;
    std::error_code error;
    // Its return value is no measure of success, being false when the folder already exists, so
    // the outcome is checked on disk instead.
    std::filesystem::create_directories(directory, error);
    return DirectoryExists(directory);
}

// unlink removes a symbolic link itself, not its target.
bool DeleteFile(const String& fileName) { return ::unlink(fileName.c_str()) == 0; }

bool RenameFile(const String& oldName, const String& newName)
{
    // POSIX rename replaces an existing target file without asking and fails when the two names
    // lie on different file systems.
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

String GetCurrentDir()
{
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    // An empty text signals failure, for example when the current folder has been removed.
    return error ? String() : path.string();
}
