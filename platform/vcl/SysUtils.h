#pragma once
// Exceptions, number conversions and small string and file helpers of the
// class library. Every conversion here is locale-independent: the decimal and
// thousands separators come from a TFormatSettings value, never from the C
// library's or Qt's locale.
//
// Display texts use the process-wide display format (DecimalSeparator(),
// ThousandSeparator()), which the user may switch to ','. Files always use
// FileFormatSettings ('.' as decimal separator) so that a file written under
// one display choice reads back under the other.
#include "vcl/SysTypes.h"

#include <cstdint>
#include <exception>
#include <new>

// ---------------------------------------------------------------- exceptions

// The root of the class library's exceptions: a std::exception with a text.
class Exception : public std::exception {
public:
    explicit Exception(String message);
    const String& Message() const noexcept { return message_; }
    void SetMessage(String message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    String message_;
};

// A text that is not a number of the requested kind.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

class EMathError : public Exception {
public:
    using Exception::Exception;
};
class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
};
class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
};
class EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
};

// A refused allocation is the standard one, so that memory_budget::NewArray
// and operator new fail the same way.
using EOutOfMemory = std::bad_alloc;

// ------------------------------------------------------------ number formats

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};

// The format of every number in every file: '.' and ','.
inline constexpr TFormatSettings FileFormatSettings{'.', ','};

// The process-wide display format. Reads and writes are atomic, so worker
// threads may format texts while the GUI thread switches the separator.
char DecimalSeparator();
void SetDecimalSeparator(char separator);
char ThousandSeparator();
void SetThousandSeparator(char separator);
TFormatSettings DisplayFormatSettings();  // both separators, read now

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// The class library's float formatter.
// - The value is first rounded to `precision` significant digits (1..18),
//   half away from zero on its exact decimal expansion.
// - ffFixed: `digits` decimals (0..18), rounded half away from zero; when the
//   integer part has more digits than `precision`, the exponent form of
//   ffExponent is used instead ("1.00000000000000E+20").
// - ffNumber: as ffFixed with thousands separators in the integer part.
// - ffGeneral: the shortest form of the rounded value without trailing
//   zeros; exponent form ("1E-5", "1.5E+20") when the exponent is below -5 or
//   the integer part needs more than `precision` digits.
// - ffExponent: one digit, the decimals up to `precision` digits in all,
//   "E", a sign and at least `digits` exponent digits (0..4).
// NaN, +inf and -inf read "NAN", "INF" and "-INF". A value that rounds to
// zero is written without a minus sign ("0.00", never "-0.00"): a readout or
// axis label of minus zero means nothing to the user.
String FloatToStrF(extended value, TFloatFormat format, int precision, int digits);
String FloatToStrF(extended value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& settings);

// ffGeneral with 15 significant digits: "0.1", "1E-5", "1234.5".
String FloatToStr(extended value);
String FloatToStr(extended value, const TFormatSettings& settings);

String IntToStr(std::int64_t value);
// Upper-case hexadecimal, at least `digits` digits (the value taken unsigned).
String IntToHex(std::uint64_t value, int digits);

// Decimal, or hexadecimal after "0x"/"0X"/"$", with an optional sign and
// surrounding blanks, within the 32-bit (or 64-bit) signed range.
bool TryStrToInt(const String& text, int& value);
bool TryStrToInt64(const String& text, std::int64_t& value);
int StrToInt(const String& text);  // EConvertError "'x' is not a valid integer value"
int StrToIntDef(const String& text, int fallback);
std::int64_t StrToInt64(const String& text);
std::int64_t StrToInt64Def(const String& text, std::int64_t fallback);

// Optional sign, digits with the decimal separator of the settings (the
// display format when none is given), optional exponent ("1.5E-3"),
// surrounding blanks allowed; no thousands separators. "INF"/"NAN" are not
// numbers. A magnitude beyond the extended range is refused.
bool TryStrToFloat(const String& text, extended& value);
bool TryStrToFloat(const String& text, extended& value, const TFormatSettings& settings);
bool TryStrToFloat(const String& text, double& value);
bool TryStrToFloat(const String& text, double& value, const TFormatSettings& settings);
extended StrToFloat(const String& text);  // EConvertError "'x' is not a valid floating point value"
extended StrToFloat(const String& text, const TFormatSettings& settings);
extended StrToFloatDef(const String& text, extended fallback);
extended StrToFloatDef(const String& text, extended fallback, const TFormatSettings& settings);

// ------------------------------------------------------------------ strings
// Blanks are the ASCII control characters and the space; case mapping is
// ASCII only (UTF-8 bytes above 127 are left alone).

String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
String UpperCase(const String& s);
String LowerCase(const String& s);
bool SameText(const String& a, const String& b);
int CompareText(const String& a, const String& b);  // <0, 0, >0 without case

// -------------------------------------------------------------------- files
// Both '/' and '\' separate folders in these name functions, so Windows-style
// relative names ("Help\Main.rtf") split the same way as file-system paths.

String ExtractFilePath(const String& fileName);  // folder with its trailing separator
String ExtractFileDir(const String& fileName);   // folder without it
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);   // ".ext" with the dot, or ""
String ChangeFileExt(const String& fileName, const String& extension);
String IncludeTrailingPathDelimiter(const String& path);

bool FileExists(const String& fileName);       // a regular file (links followed)
bool DirectoryExists(const String& directory);
bool ForceDirectories(const String& directory);  // creates every missing level
bool DeleteFile(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);
String GetCurrentDir();
