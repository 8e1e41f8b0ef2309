#pragma once
// Compensation curves in ".cmp" files: two-column text of frequency (Hz) and
// level (dB), as microphone makers ship them. The reader takes each line on
// its own and keeps what it can use; the writer replaces a file whole.
#include <string>
#include <vector>

#include "vcl/SysTypes.h"

// The most points a curve keeps (the record arrays hold 10000 entries, the
// editor's point count adds one, and a few spare entries stay unused).
constexpr int MaxCompensationFilePoints = 9994;

struct CompensationPoint {
    extended Frequency = 0;
    extended Level = 0;
};

// A line the reader did not take as it stands.
struct CompensationLineNote {
    int Line = 0;           // 1-based line number in the file
    String Text;            // the line without its line end (cut when long)
    int RepeatedLine = 0;   // a repeated frequency: the earlier line it replaces; 0 otherwise
    bool BeyondLimit = false;  // a point past MaxCompensationFilePoints
};

struct CompensationCurve {
    std::vector<CompensationPoint> Points;  // strictly increasing frequencies
    std::vector<CompensationLineNote> Notes;
    String Error;  // why the file could not be read at all; empty when it was
};

// Parses the bytes of a .cmp file:
// - lines end with LF or CR LF and may be of any length; blank lines are skipped;
// - ';', '\' and '#' start a comment that ends with the line;
// - fields are separated by blanks, tabs or one comma; numbers use '.';
// - the first two fields are frequency and level, further fields are ignored;
// - text lines before the first point are a header and skipped quietly;
// - a later line without two numbers, or with a frequency of 0 or less, is
//   noted and skipped;
// - points are sorted by frequency; a repeated frequency keeps the later
//   line's level (noted);
// - at most MaxCompensationFilePoints points are kept (the rest noted).
CompensationCurve ParseCompensationText(const std::string& bytes);

// Reads and parses a file under the file rule. A file that is missing, not a
// regular file, too large, unreadable or without a usable point gives no
// points and says why in Error.
CompensationCurve ReadCompensationCurve(const String& fileName);

// The warning the editor shows for a curve's notes: one line per note, at
// most ten, then "... and n more". Empty when there are no notes.
String CompensationNotesText(const CompensationCurve& curve, const String& fileName);

// Writes points 1 .. n of the arrays, one "frequency<TAB>level" line each with
// four decimals and '.', to a temporary file beside the target that then
// replaces it; on failure the old file is left whole and error says why.
bool WriteCompensationFile(const String& fileName, const extended* frequencies, const extended* levels, int n,
                           String& error);

// Reads a file's points into entries 1 .. n of the arrays and returns n;
// a file without a usable point gives the four default points and 0, and
// reason (when given) says why.
int ReadCompensationPoints(extended* frequencies, extended* levels, const String& fileName,
                           String* reason = nullptr);

struct TCompensation;
// What the configuration applier does for a channel's record: reads the file
// it names (if any) into its arrays and makes the point count follow the
// file (points + 1, the editor's convention; the four default points when
// the file gives none, and reason says why). Returns the points read.
int LoadCompensationRecord(TCompensation& record, String* reason = nullptr);

// The four flat points a channel has without a usable curve: 10, 100, 1000
// and 10000 Hz at 0 dB, into entries 1 .. 4.
void SetDefaultCompensationPoints(extended* frequencies, extended* levels);
