// Compensation curves: ".cmp" files of frequency and level points.
#include "settings/CompensationFile.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/Compensation.h"
#include "mainwindow/Scope.h"
#include "vcl/FileRules.h"
#include "vcl/SysUtils.h"
#include "win/Paths.h"

namespace {

// Longest part of a line a note quotes.
constexpr std::size_t NoteTextLimit = 60;
// Notes the warning lists before "... and n more".
constexpr std::size_t NotesShown = 10;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The fields of a line's content: separated by blanks, tabs or one comma.
// False when two commas meet (an empty field).
bool SplitFields(const std::string& content, std::vector<std::string>& fields)
{
    fields.clear();
    std::size_t i = 0;
    const std::size_t n = content.size();
    // True while a comma waits for the field after it. Blanks around a comma do not matter: "100 ,
    // 3" gives two fields, while "100,,3" and "100," are refused.
    bool separatorComma = false;
    while (true) {
        while (i < n && IsBlank(content[i]))
            ++i;
        if (i >= n)
            return !separatorComma;  // a trailing comma leaves an empty field
        if (content[i] == ',') {
            // No fields yet means the line starts with a comma, which is an empty first field.
            if (separatorComma || fields.empty())
                return false;
            separatorComma = true;
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < n && !IsBlank(content[i]) && content[i] != ',')
            ++i;
        fields.push_back(content.substr(start, i - start));
        separatorComma = false;
    }
}

// Uses the file's number format, where the editor's grid uses the default one. value is written
// only on success, so a failed read leaves the caller's number alone.
bool ReadNumber(const std::string& field, extended& value)
{
    extended v = 0;
    if (!TryStrToFloat(field, v, FileFormatSettings) || !std::isfinite(static_cast<double>(v)))
        return false;
    value = v;
    return true;
}

String Quoted(const std::string& line)
{
    std::string t = Trim(line);
    // A cut text is 60 characters plus the three dots.
    if (t.size() > NoteTextLimit)
        t = t.substr(0, NoteTextLimit) + "...";
    return t;
}

}  // namespace

CompensationCurve ParseCompensationText(const std::string& bytes)
{
    CompensationCurve curve;
    struct Taken {
        extended level;
        int line;
    };
    std::map<extended, Taken> points;
    bool seenPoint = false;
    std::vector<std::string> fields;
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        // The last line may lack a line feed; it then runs to the end of the text.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        std::string content = line;
        // The remark is cut from a copy, so that a note can still quote the whole line.
        const std::size_t comment = content.find_first_of(";\\#");
        if (comment != std::string::npos)
            content.erase(comment);
        if (Trim(content).empty())
            continue;

        extended frequency = 0, level = 0;
        // Fields after the second are ignored, so a line may carry further columns.
        const bool numbers = SplitFields(content, fields) && fields.size() >= 2 && ReadNumber(fields[0], frequency) &&
                             ReadNumber(fields[1], level);
        if (!numbers) {
            // Text before the first point is the maker's header.
            if (seenPoint)
                curve.Notes.push_back({lineNumber, Quoted(line), 0, false});
            continue;
        }
        // Such a line is noted even ahead of the first point, since it holds two numbers and is no
        // header text. It does not count as a point.
        if (frequency <= 0) {
            curve.Notes.push_back({lineNumber, Quoted(line), 0, false});
            continue;
        }
        seenPoint = true;
        auto found = points.find(frequency);
        if (found != points.end()) {
            curve.Notes.push_back({lineNumber, Quoted(line), found->second.line, false});
            // The later level wins, and its line number is stored too, so a third repeat refers to
            // the second one.
            found->second = {level, lineNumber};
            continue;
        }
        // Tested after the repeat, so a full curve still accepts a new level for a frequency it
        // holds. Which points are dropped depends on their place in the file, not on their
        // frequency.
        if (static_cast<int>(points.size()) >= MaxCompensationFilePoints) {
            curve.Notes.push_back({lineNumber, Quoted(line), 0, true});
            continue;
        }
        points.emplace(frequency, Taken{level, lineNumber});
    }
    curve.Points.reserve(points.size());
    for (const auto& [frequency, taken] : points)
        curve.Points.push_back({frequency, taken.level});
    return curve;
}

CompensationCurve ReadCompensationCurve(const String& fileName)
{
    CompensationCurve curve;
    std::string bytes;
    if (!file_rules::ReadWholeFile(ToFileSystemPath(fileName), file_rules::CompensationCap, bytes, curve.Error))
        return curve;
    curve = ParseCompensationText(bytes);
    // A file that was read but gave no point is reported through Error as well, so an empty Points
    // comes with a reason.
    if (curve.Points.empty())
        curve.Error = "it holds no line of frequency and level";
    return curve;
}

String CompensationNotesText(const CompensationCurve& curve, const String& fileName)
{
    if (curve.Notes.empty())
        return String();
    const String name = ExtractFileName(fileName);
    String text;
    const std::size_t shown = std::min(curve.Notes.size(), NotesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const CompensationLineNote& note = curve.Notes[i];
        text += "Line " + IntToStr(note.Line) + " of " + name;
        // Lines count from 1, so a RepeatedLine of 0 means that the note is about something else.
        if (note.RepeatedLine > 0)
            text += " repeats the frequency of line " + IntToStr(note.RepeatedLine) + "; its level is kept: " +
                    note.Text;
        else if (note.BeyondLimit)
            text += " is beyond the " + IntToStr(MaxCompensationFilePoints) + " points a curve keeps: " + note.Text;
        else
            text += " cannot be read: " + note.Text;
        text += "\n";
    }
    // With 13 notes, ten are listed and the text ends with "... and 3 more".
    if (curve.Notes.size() > shown)
        text += "... and " + IntToStr(static_cast<std::int64_t>(curve.Notes.size() - shown)) + " more\n";
    return text;
}

bool WriteCompensationFile(const String& fileName, const extended* frequencies, const extended* levels, int n,
                           String& error)
{
    file_rules::AtomicWriter writer(ToFileSystemPath(fileName));
    // Points count from 1, and the loop stops at the first failed write. Each line holds
    // frequency, tab and level with four decimals, a form SplitFields takes apart again.
    for (int i = 1; i <= n && writer.Ok(); ++i)
        writer.Write(FloatToStrF(frequencies[i], ffFixed, 18, 4, FileFormatSettings) + "\t" +
                     FloatToStrF(levels[i], ffFixed, 18, 4, FileFormatSettings) + "\n");
    const bool ok = writer.Commit();
    // The message is fetched after Commit, so that it covers a failure there too.
    error = writer.Error();
    return ok;
}

// Writes a flat curve to indexes 1 to 4, so both arrays need at least five entries.
void SetDefaultCompensationPoints(extended* frequencies, extended* levels)
{
    const extended f[] = {10, 100, 1000, 10000};
    for (int i = 0; i < 4; ++i) {
        frequencies[i + 1] = f[i];
        levels[i + 1] = 0;
    }
}

int ReadCompensationPoints(extended* frequencies, extended* levels, const String& fileName, String* reason)
{
    // What the file does not give is the flat curve.
    const CompensationCurve curve = ReadCompensationCurve(fileName);
    if (reason != nullptr)
        *reason = curve.Error;
    // The result is 0 although four default points were written, which lets the caller tell a
    // default from a curve read from the file.
    if (curve.Points.empty()) {
        SetDefaultCompensationPoints(frequencies, levels);
        return 0;
    }
    const int n = static_cast<int>(curve.Points.size());
    for (int i = 0; i < n; ++i) {
        frequencies[i + 1] = curve.Points[static_cast<std::size_t>(i)].Frequency;
        levels[i + 1] = curve.Points[static_cast<std::size_t>(i)].Level;
    }
    return n;
}

int LoadCompensationRecord(TCompensation& record, String* reason)
{
    // Without a file name or arrays the record is left untouched, and reason is not set.
    if (record.FileName.empty() || !record.Frequencies || !record.Levels)
        return 0;
    const int n = ReadCompensationPoints(record.Frequencies, record.Levels, record.FileName, reason);
    // The count is one more than the points: 12 points give 13, and the four default ones give 5.
    record.PointCount = (n > 0 ? n : 4) + 1;
    return n;
}

int TForm1::ReadCompensationFile(extended* frequencies, extended* levels, int /*channel*/, const String& fileName)
{
    // Both channels' files are read alike, so the channel number plays no part.
    return ReadCompensationPoints(frequencies, levels, fileName);
}
