/*
 * Turns .fun text into a function and back, and copies functions to and from the harmonic table.
 * Reading loads the whole file, splits it into sections and keys kept as raw text, and converts
 * numbers only in the sections it uses, so an error can quote its line. The first bad value
 * discards everything read so far. Writing collects the INI text in memory and hands it over in
 * one piece. Reader, writer and FunctionFromTable treat a harmonic without a name as the end of
 * the list.
 */
#include "generator/FunFile.h"

#include "generator/TextFiles.h"
#include "vcl/FileRules.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace {

const char* const BadFileMessage = "Error reading .fun file. Check your function definition.";

// One key of a section as the file holds it, with its line for messages.
struct RawValue {
    std::string Text;
    int Line = 0;
    std::string Original;  // the whole line, trimmed
};

using RawSection = std::map<std::string, RawValue>;

std::string Lower(std::string s)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
    // above 127 can have as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string TrimText(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Sections by lower-case name, keys by lower-case name; the first
// occurrence of a section or key counts, as with the INI service.
std::map<std::string, RawSection> ParseIni(std::istream& in)
{
    std::map<std::string, RawSection> sections;
    RawSection* current = nullptr;
    std::string line;
    int number = 0;
    std::map<std::string, bool> seen;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = TrimText(line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            const std::string name = Lower(TrimText(t.substr(1, t.size() - 2)));
            // A repeated section leaves current null, so its keys are skipped below instead of
            // merging into the first. The pointer stays valid while sections are added, because
            // std::map does not move its elements.
            current = seen[name] ? nullptr : &sections[name];
            seen[name] = true;
            continue;
        }
        // The first equals sign splits the line, so Name=a=b gives the key name and the value a=b.
        // Lines before the first section, or without an equals sign, are ignored.
        const auto eq = t.find('=');
        if (current == nullptr || eq == std::string::npos)
            continue;
        const std::string key = Lower(TrimText(t.substr(0, eq)));
        if (current->count(key) == 0)
            (*current)[key] = RawValue{TrimText(t.substr(eq + 1)), number, text_files::ShownLine(t)};
    }
    return sections;
}

// Accepts the text only when all of it is one finite number. from_chars takes no leading plus,
// hence the skip. Thus +1.5 gives 1.5, while 1,5 stops at the comma and fails, as do empty text,
// an overflow and inf.
bool ParseDouble(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto r = std::from_chars(begin, end, value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// Same rule for whole numbers of 32 bits: 3.0 stops at the point and fails, and 2147483648 is out
// of range.
bool ParseInt(const std::string& text, std::int32_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto r = std::from_chars(begin, end, value);
    return r.ec == std::errc() && r.ptr == end;
}

// Reads the keys of one section; false with the offending line in *bad.
class SectionReader {
public:
    SectionReader(const RawSection& section, const std::string& name) : section_(section), name_(name) {}

    // A missing key succeeds with the fallback; a key that is present but malformed fails and
    // leaves its line in Bad. Integer works the same way.
    bool Float(const char* key, double fallback, double& out)
    {
        out = fallback;
        const RawValue* v = Find(key);
        if (v == nullptr)
            return true;
        return ParseDouble(v->Text, out) || Fail(*v);
    }
    bool Integer(const char* key, std::int32_t fallback, std::int32_t& out)
    {
        out = fallback;
        const RawValue* v = Find(key);
        if (v == nullptr)
            return true;
        return ParseInt(v->Text, out) || Fail(*v);
    }
    // The line of a key whose value is refused for its range.
    bool Reject(const char* key)
    {
        // Without the key there is no line to blame and this returns true, so the caller's default
        // must lie in range by itself.
        const RawValue* v = Find(key);
        return v == nullptr || Fail(*v);
    }
    std::string Bad;

private:
    const RawValue* Find(const char* key) const
    {
        const auto it = section_.find(Lower(key));
        return it == section_.end() ? nullptr : &it->second;
    }
    bool Fail(const RawValue& v)
    {
        Bad = "Line " + std::to_string(v.Line) + ": [" + name_ + "] " + v.Original;
        return false;
    }
    // Held by reference, so the parsed sections must outlive the reader.
    const RawSection& section_;
    std::string name_;
};

std::string HarmSection(int i) { return "Harm" + std::to_string(i); }

}  // namespace

FunReadResult ReadFunFile(const String& path)
{
    FunReadResult result;
    const std::string shownName = ExtractFileName(path);
    std::string content;
    if (!text_files::ReadUserFile(path, file_rules::FunctionCap, content, result.Message)) {
        result.Status = FunReadStatus::CannotOpen;
        return result;
    }
    std::istringstream in(content);
    const auto sections = ParseIni(in);
    // Either section is enough: a file with only [Type] is read as a function with no harmonics.
    if (sections.count("harm0") == 0 && sections.count("type") == 0) {
        result.Status = FunReadStatus::NotAFunction;
        result.Message = shownName + " is not a custom function file. Nothing was changed.";
        return result;
    }
    auto fail = [&](const std::string& line) {
        FunReadResult bad;
        bad.Status = FunReadStatus::BadValue;
        bad.Message = std::string(BadFileMessage) + "\n" + shownName + ", " + line;
        return bad;
    };
    for (int i = 0; i < WaveTableSize; ++i) {
        const auto it = sections.find(Lower(HarmSection(i)));
        if (it == sections.end())
            break;
        // The name is checked before any number, so a bad value in a nameless section ends the
        // list without an error. With names in Harm0, Harm1 and Harm3 only, two harmonics are
        // read.
        const auto name = it->second.find("name");
        if (name == it->second.end() || name->second.Text.empty())
            break;
        TWave w;
        w.Clear();
        w.Name = name->second.Text;
        SectionReader r(it->second, HarmSection(i));
        // The chain stops at the first failure, so Bad names the earliest bad key in this order.
        // The envelope's range is tested after its parse; its default 0 is in range, so Reject
        // runs only when the key exists.
        const bool ok = r.Float("Amplitude", 0, w.Amplitude) && r.Integer("AmplitudeInt", 0, w.AmplitudeInt) &&
                        r.Integer("AmplitudeScale", 0, w.AmplitudeScale) && r.Float("Phase", 0, w.Phase) &&
                        r.Float("Frequency", 1000, w.Frequency) && r.Float("PhaseAmp", 0, w.PhaseAmp) &&
                        r.Float("FrequencyAmp", 1000, w.FrequencyAmp) &&
                        r.Float("PercModulation", 100, w.PercModulation) &&
                        r.Integer("TypeOfAmplitude", 0, w.TypeOfAmplitude) &&
                        ((w.TypeOfAmplitude >= 0 && w.TypeOfAmplitude <= 3) || r.Reject("TypeOfAmplitude"));
        if (!ok)
            return fail(r.Bad);
        result.Function.Harmonics.push_back(w);
    }
    const auto type = sections.find("type");
    if (type != sections.end()) {
        SectionReader r(type->second, "Type");
        if (!(r.Integer("DB_PERC", 0, result.Function.DbPerc) && r.Integer("TimeDiv", 1, result.Function.TimeDiv) &&
              r.Integer("Amp", 256, result.Function.Amp)))
            return fail(r.Bad);
    }
    return result;
}

bool WriteFunFile(const String& path, const FunFunction& function, std::string* error)
{
    TIniFile ini{String()};
    ini.BeginUpdate();
    const int count = std::min<int>(static_cast<int>(function.Harmonics.size()), WaveTableSize);
    for (int i = 0; i < count; ++i) {
        const TWave& w = function.Harmonics[static_cast<std::size_t>(i)];
        // Stops where the reader would stop, since later sections could not be read back.
        if (w.Name.empty())
            break;
        const String s = HarmSection(i);
        ini.WriteFloat(s, "Amplitude", w.Amplitude);
        ini.WriteInteger(s, "AmplitudeInt", w.AmplitudeInt);
        ini.WriteInteger(s, "AmplitudeScale", w.AmplitudeScale);
        ini.WriteFloat(s, "Phase", w.Phase);
        ini.WriteFloat(s, "Frequency", w.Frequency);
        ini.WriteFloat(s, "PhaseAmp", w.PhaseAmp);
        ini.WriteFloat(s, "FrequencyAmp", w.FrequencyAmp);
        ini.WriteFloat(s, "PercModulation", w.PercModulation);
        ini.WriteInteger(s, "TypeOfAmplitude", w.TypeOfAmplitude);
        ini.WriteString(s, "Name", w.Name);
    }
    // Written even when there are no harmonics, which lets ReadFunFile recognise the file as a
    // function.
    ini.WriteInteger("Type", "DB_PERC", function.DbPerc);
    ini.WriteInteger("Type", "TimeDiv", function.TimeDiv);
    ini.WriteInteger("Type", "Amp", function.Amp);
    String reason;
    if (file_rules::WriteFileAtomically(path, ini.TakeBatchText(), reason))
        return true;
    if (error != nullptr)
        *error = reason;
    return false;
}

FunFunction FunctionFromTable(const TWave* table)
{
    // The settings outside the table keep their defaults 0, 1 and 256, also for a null table; a
    // caller that wants others must set them.
    FunFunction f;
    if (table == nullptr)
        return f;
    for (int i = 0; i < WaveTableSize && !table[i].Name.empty(); ++i)
        f.Harmonics.push_back(table[i]);
    return f;
}

void StoreFunctionInTable(const FunFunction& function, TWave* table)
{
    if (table == nullptr)
        return;
    const int count = std::min<int>(static_cast<int>(function.Harmonics.size()), WaveTableSize);
    for (int i = 0; i < WaveTableSize; ++i) {
        // Enabled stays with the table slot and is not taken from the function: it is saved before
        // the entry is overwritten or cleared, and put back afterwards.
        const bool enabled = table[i].Enabled;
        if (i < count)
            table[i] = function.Harmonics[static_cast<std::size_t>(i)];
        else
            table[i].Clear();
        table[i].Enabled = enabled;
    }
}
