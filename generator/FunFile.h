#pragma once
// Custom function files (.fun): INI text with one section per harmonic,
// [Harm0], [Harm1], ... up to the first without a name, and a [Type] section
// with the tab's amplitude scale and the tool's preview settings.
//
// A file is read completely into a new function first; the caller replaces
// the harmonic table only when the whole file was understood. Writing goes
// to a temporary file renamed over the old one, so a failed save leaves the
// old file whole.
#include "generator/Custom.h"
#include "vcl/SysTypes.h"

#include <string>
#include <vector>

struct FunFunction {
    // The named harmonics, in file order (at most WaveTableSize).
    std::vector<TWave> Harmonics;
    std::int32_t DbPerc = 0;    // 0 dB, 1 percent of full scale
    std::int32_t TimeDiv = 1;   // the tool's preview time division
    std::int32_t Amp = 256;     // the tool's preview zoom
};

enum class FunReadStatus {
    Ok,
    CannotOpen,    // Message: "Cannot open <file>: <reason>."
    NotAFunction,  // neither [Harm0] nor [Type]
    BadValue,      // a value that is not a number, or an unknown envelope
};

struct FunReadResult {
    FunReadStatus Status = FunReadStatus::Ok;
    FunFunction Function;
    // The text to show when Status is not Ok.
    std::string Message;
};

FunReadResult ReadFunFile(const String& path);

// Writes the function; false with *error set (the reason) when the file
// could not be written, and then the old file is untouched.
bool WriteFunFile(const String& path, const FunFunction& function, std::string* error);

// The table's sounding part as a function: entries up to the first empty
// name.
FunFunction FunctionFromTable(const TWave* table);
// Replaces the whole table: the function's harmonics, then cleared entries.
void StoreFunctionInTable(const FunFunction& function, TWave* table);
