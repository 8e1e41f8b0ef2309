#pragma once
// The configuration file: its name, its keys in the order the save writes
// them, and the save itself. The full read is TForm1::LoadConfiguration.
#include <array>
#include <cstdint>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/SysTypes.h"

// How a key's value is written and read.
enum TConfigKind { ckInteger, ckBool, ckFloat, ckString };

struct TConfigKey {
    const char* Section;
    const char* Key;
    TConfigKind Kind;
    // The value a file without the key gives, as the save writes it; null
    // when it is computed at read time or when no reader reads the key.
    const char* Default;
};

constexpr int ConfigKeyCount = 269;
// Every key, in write order. A section the writer comes back to appears
// again at that point.
extern const std::array<TConfigKey, ConfigKeyCount> ConfigKeys;

// Keys the writer adds beside the table only in some files: the name of a
// chosen input and output device next to its number ([Device]).
constexpr int OptionalConfigKeyCount = 2;
extern const std::array<TConfigKey, OptionalConfigKeyCount> OptionalConfigKeys;

// What every configuration holds and no other file of the program does:
// the sampling rate of [Device]. "Open Config" takes no other file.
bool IsConfigurationFile(const String& path);

// The sections in the order of their first write (the order of a new file).
std::vector<String> ConfigSectionOrder();

// The vertical trace positions of section "Channel", in key order, each with
// the slot of the main window's StoredPositions ([mode][channel]) that holds
// it. Loading fills the slots and saving writes them, so the positions the
// scope remembers per channel mode are the ones the file keeps.
struct TVerticalPositionKey {
    const char* Key;
    int Mode;
    int Channel;  // 0 trace A, 1 trace B
};
constexpr int VerticalPositionKeyCount = 11;
extern const std::array<TVerticalPositionKey, VerticalPositionKeyCount> VerticalPositionKeys;

// The lowest sampling rate a capture takes.
constexpr std::int32_t MinSamplingRate = 100;

// The rate a whole number read from a configuration file puts in force. A
// rate a capture takes stands whether the rate list holds it or not: the
// list is what the input device's test found, and a sound server too busy
// to answer every query leaves rates out of it. Nought, a negative number or
// another rate below MinSamplingRate is raised to the lowest rate the list
// offers (at least MinSamplingRate).
class TComboBox;
std::int32_t SamplingRateFromFile(std::int32_t rate, TComboBox* rates);

// The configuration file that belongs to a program file: for a program run
// from its build or a folder of its own that can be written, the same path
// with ".INI"; for an installed program (its data in <prefix>/share/korvelle),
// whoever runs it, or one whose folder cannot be written, the same name in
// the user's configuration folder (made when missing). A configuration next
// to the program seeds the user's one when the user has none yet.
String ConfigurationFileFor(const String& programPath);
// The same with the answer to "does the configuration stay beside the
// program" given.
String ConfigurationFileFor(const String& programPath, bool besideTheProgram);

// A window's place and size, in pixels.
struct TWindowRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// A saved window rectangle brought onto this screen: a size of 0 or less
// keeps the current one, a size larger than the work area shrinks to it
// (never below the window's own minimum), and the window moves fully into
// the area (to its top or left edge when it is larger). Without a screen
// (an empty area) only the size rules apply.
TWindowRect FitIntoWorkArea(TWindowRect saved, TWindowRect current, const TWorkArea& area, int minWidth,
                            int minHeight);
// Gives a form a saved rectangle, fitted into the primary screen.
void PlaceOnScreen(TForm* form, TWindowRect saved);

// Writes every key to fileName from the live windows and records. The file
// is replaced in one step: on failure (a cut-off frequency that is not a
// number, a file that cannot be written) the old file stays as it was and
// the exception reaches the caller. The progress window shows unless the
// save is unattended (a quit signal: the session is going away and no window
// should appear while it does).
void SaveConfiguration(const String& fileName, bool showProgress = true);

// SaveConfiguration with a failure reported in a box (the file keeps its
// previous contents); false when it failed.
bool SaveConfigurationReporting(const String& fileName);
