#pragma once
// What a configuration file may ask of the program: every number read from
// it is brought into the range the program can serve before anything uses
// it. A hand-edited or damaged file can then neither take all the memory (a
// panel 2147483647 pixels wide) nor overflow a computation; it starts the
// program, and the values that had to be changed are listed once.
#include <vector>

#include "vcl/SysTypes.h"

class TIniFile;

// How a key's range is found.
enum TLimitKind {
    lkFixed,         // [Min, Max]
    lkScreenX,       // a window's left edge: within a screen width of the work area
    lkScreenY,       // a window's top edge: within a screen height of the work area
    lkScreenWidth,   // a window's width: at most the work area's
    lkScreenHeight,  // a window's height: at most the work area's
    lkList,          // an index into a list: its entries (past the end: the last)
};

struct TConfigLimit {
    const char* Section;
    const char* Key;
    TLimitKind Kind;
    bool Integer;     // the text must be an integer (else any finite number)
    double Min, Max;  // lkFixed; for lkList the range while the list is missing
    int (*ListCount)() = nullptr;  // lkList: the entries of the list now
};

// One entry per numeric key (integers, floats and switches) of the file.
extern const std::vector<TConfigLimit> ConfigLimits;
const TConfigLimit* FindConfigLimit(const String& section, const String& key);

struct TConfigRange {
    double Min, Max;
};
// The range in force now (the screen kinds follow the primary screen's work
// area; without a screen, sizes up to 4096 and places within +-16384).
TConfigRange RangeOf(const TConfigLimit& limit);

// A value that was refused (it is no number, or not a finite one: the key's
// default is used) or brought into range. Window places and sizes fitted
// to a smaller screen are not listed.
struct TConfigCorrection {
    String Section, Key;
    String Read;  // the text in the file
    String Used;  // the value the program uses instead
};

// Checks one text read from the file for section/key: true with the text
// unchanged or replaced by the value brought into range, false when the
// text is refused. Each change is added to corrections (when given).
bool CheckConfigValue(const String& section, const String& key, String& value,
                      std::vector<TConfigCorrection>* corrections);

// Makes every read from ini go through CheckConfigValue, collecting the
// changes in the program's list of corrections (one entry per key).
void LimitConfigReads(TIniFile& ini);
// The corrections collected since the last call, which empties the list.
std::vector<TConfigCorrection> TakeConfigCorrections();
// The text of the one box that lists them (at most MaxListed lines, then
// how many more).
String ConfigCorrectionsText(const String& fileName, const std::vector<TConfigCorrection>& corrections);
constexpr int MaxListedCorrections = 25;

// The THD sweep lists at most this many harmonics.
constexpr int MaxThdHarmonics = 200;
// A THD step from the file that, with the start and stop read, would ask
// for more harmonics than the sweep lists is raised to the smallest one that
// fits (and listed with the corrections).
extended LimitedThdStep(extended start, extended stop, extended step);
