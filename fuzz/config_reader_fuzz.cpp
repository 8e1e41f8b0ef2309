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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".ini");
    (void)IsConfigurationFile(path);
    TIniFile ini(path);
    LimitConfigReads(ini);
    for (const TConfigKey& k : ConfigKeys) {
        switch (k.Kind) {
        case ckInteger:
        case ckBool: {
            const int v = ini.ReadInteger(k.Section, k.Key, 0);
            if (const TConfigLimit* limit = FindConfigLimit(k.Section, k.Key)) {
                const TConfigRange range = RangeOf(*limit);
                if (ini.ValueExists(k.Section, k.Key) && (v < range.Min || v > range.Max) && v != 0)
                    std::abort();
            }
            break;
        }
        case ckFloat:
            if (!std::isfinite(ini.ReadFloat(k.Section, k.Key, 0)))
                std::abort();
            break;
        case ckString:
            (void)ini.ReadString(k.Section, k.Key, "");
            break;
        }
    }
    (void)TakeConfigCorrections();
    // What was read saves again, keeping every line.
    for (const String& section : ini.ReadSections())
        (void)ini.ReadSectionValues(section);
    TIniFile copy{String()};
    copy.BeginUpdate();
    for (const String& section : ini.ReadSections())
        for (const String& key : ini.ReadSection(section))
            copy.WriteString(section, key, ini.ReadString(section, key, ""));
    (void)copy.TakeBatchText();
    return 0;
}
