// Any bytes as the program's configuration file, through the reader alone:
// the INI file, the check of every number against what the program can
// serve, the test "Open Config" makes, and the image a save of what was read
// would write. None may crash, hang, grow without end or meet undefined
// behaviour; every number a read gives is finite and within its key's range.
//
// The applier and the windows are left out (fuzz_config_program runs the
// whole program on each input, at a fraction of the speed).
#include <QGuiApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigLimits.h"
#include "vcl/IniFiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The screen kinds of limit ask for the screen's work area.
    fuzz_input::StartQt<QGuiApplication>(argc, argv);
    return 0;
}

namespace {

// A key the file holds, read as the program reads it and written to the
// copy as the program's save writes it: a numeric key (each has its limit)
// through the limits, whose result must be a finite number within the key's
// range, or the caller's default where the text was refused.
void ReadAndCopy(const TIniFile& ini, TIniFile& copy, const String& section, const String& key)
{
    const TConfigLimit* limit = FindConfigLimit(section, key);
    if (!limit) {
        copy.WriteString(section, key, ini.ReadString(section, key, ""));
        return;
    }
    const double v = limit->Integer ? ini.ReadInteger(section, key, 0) : ini.ReadFloat(section, key, 0);
    const TConfigRange range = RangeOf(*limit);
    if (!std::isfinite(v) || ((v < range.Min || v > range.Max) && v != 0))
        std::abort();
    if (limit->Integer)
        copy.WriteInteger(section, key, static_cast<int>(v));
    else
        copy.WriteFloat(section, key, v);
}

}  // namespace

// A key the file lacks reads as the caller's default without a look at the
// limits, so only the keys the input holds are read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".ini");
    (void)IsConfigurationFile(path);
    TIniFile ini(path);
    LimitConfigReads(ini);
    TIniFile copy{String()};
    copy.BeginUpdate();
    for (const String& section : ini.ReadSections()) {
        (void)ini.ReadSectionValues(section);
        for (const String& key : ini.ReadSection(section))
            ReadAndCopy(ini, copy, section, key);
    }
    // What was read saves again, each number at full precision.
    (void)copy.TakeBatchText();
    // The box that lists the corrections; the list starts empty for the
    // next input.
    (void)ConfigCorrectionsText(path, TakeConfigCorrections());
    return 0;
}
