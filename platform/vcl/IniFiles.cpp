#include "vcl/IniFiles.h"

#include "vcl/FileRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include <sys/stat.h>

// The name and value are spans of the text: a line costs one string, which
// keeps a file of a million lines small and quick to load.
struct TIniFile::Line {
    enum Kind { Other, Section, Entry };
    String text;  // the line as it stands in the file
    Kind kind = Other;
    std::uint32_t nameAt = 0, nameLength = 0;    // section or key name, trimmed
    std::uint32_t valueAt = 0, valueLength = 0;  // entry value, trimmed
    std::string_view NameView() const { return std::string_view(text).substr(nameAt, nameLength); }
    String name() const { return String(NameView()); }
    String value() const { return String(std::string_view(text).substr(valueAt, valueLength)); }
};

namespace {

using Line = TIniFile::Line;

// Blanks as Trim sees them: every control character and the space.
std::string_view TrimView(std::string_view s)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The span of `part` (a view into `whole`) without its blanks.
void Span(std::string_view whole, std::string_view part, std::uint32_t& at, std::uint32_t& length)
{
    const std::string_view trimmed = TrimView(part);
    at = static_cast<std::uint32_t>(trimmed.data() - whole.data());
    length = static_cast<std::uint32_t>(trimmed.size());
}

Line ParseLine(String text)
{
    Line line;
    line.text = std::move(text);
    const std::string_view whole = line.text;
    const std::string_view trimmed = TrimView(whole);
    if (!trimmed.empty() && trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != String::npos) {
            line.kind = Line::Section;
            Span(whole, trimmed.substr(1, close - 1), line.nameAt, line.nameLength);
        }
    } else if (!trimmed.empty() && trimmed.front() != ';') {
        const std::size_t equals = trimmed.find('=');
        if (equals != String::npos && equals > 0) {
            line.kind = Line::Entry;
            Span(whole, trimmed.substr(0, equals), line.nameAt, line.nameLength);
            Span(whole, trimmed.substr(equals + 1), line.valueAt, line.valueLength);
        }
    }
    return line;
}

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A value must stay on its line.
String OneLine(const String& value)
{
    String text = value;
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

Line EntryLine(const String& ident, const String& value) { return ParseLine(Trim(ident) + "=" + OneLine(value)); }

Line SectionLine(const String& section) { return ParseLine("[" + Trim(section) + "]"); }


}  // namespace

// FNV-1a over the upper-case bytes.
std::size_t TTextHash::operator()(std::string_view text) const
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(Folded(c))) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

bool TTextEqual::operator()(std::string_view a, std::string_view b) const
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

String TIniFile::UnusableReason(const String& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return String();
    return file_rules::UnreadableReason(path, MaxFileBytes);
}

TIniFile::TIniFile(const String& fileName) : fileName_(fileName) {}

TIniFile::~TIniFile()
{
    // An unfinished batch is still saved; a destructor cannot report a
    // failure, so the caller who needs to know ends the batch himself.
    if (dirty_) {
        try {
            Save();
        } catch (...) {
        }
    }
}

TIniFile::Stamp TIniFile::CurrentStamp() const
{
    Stamp stamp;
    struct stat st {};
    if (::stat(fileName_.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.seconds = st.st_mtim.tv_sec;
        stamp.nanoseconds = st.st_mtim.tv_nsec;
        stamp.size = st.st_size;
        stamp.inode = st.st_ino;
    }
    return stamp;
}

void TIniFile::Refresh() const
{
    if (dirty_)
        return;  // pending changes of a batch win over the disk
    const Stamp now = CurrentStamp();
    if (loaded_ && now == stamp_)
        return;
    lines_.clear();
    indexed_ = false;
    stamp_ = now;
    loaded_ = true;
    unreadable_ = false;
    if (!now.exists)
        return;
    // A pipe or a device would block the open or never end: such a path
    // reads as empty and is never written over.
    String content, reason;
    if (!file_rules::ReadWholeFile(fileName_, MaxFileBytes, content, reason)) {
        unreadable_ = true;
        return;
    }
    lines_.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
    std::size_t start = 0;
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == String::npos)
            end = content.size();
        std::size_t stop = end;
        if (stop > start && content[stop - 1] == '\r')
            --stop;
        lines_.push_back(ParseLine(content.substr(start, stop - start)));
        start = end + 1;
    }
}

// Sections are indexed at once (there are few); a section's keys only when
// the section is first looked into, so that a huge section nobody reads
// costs nothing.
void TIniFile::BuildIndex() const
{
    if (indexed_)
        return;
    sectionIndex_.clear();
    keyIndex_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section)
            sectionIndex_.emplace(lines_[i].NameView(), static_cast<int>(i));
    indexed_ = true;
}

int TIniFile::FindSection(const String& section) const
{
    BuildIndex();
    const auto it = sectionIndex_.find(TrimView(section));
    return it == sectionIndex_.end() ? -1 : it->second;
}

int TIniFile::SectionEnd(int header) const
{
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int header, const String& ident) const
{
    BuildIndex();
    auto keys = keyIndex_.find(header);
    if (keys == keyIndex_.end()) {
        keys = keyIndex_.emplace(header, TKeyLines()).first;
        const int end = SectionEnd(header);
        keys->second.reserve(static_cast<std::size_t>(end - header));
        for (int i = header + 1; i < end; ++i) {
            const Line& line = lines_[static_cast<std::size_t>(i)];
            if (line.kind == Line::Entry)
                keys->second.emplace(line.NameView(), i);  // the first of a repeated key wins
        }
    }
    const auto it = keys->second.find(TrimView(ident));
    return it == keys->second.end() ? -1 : it->second;
}

bool TIniFile::Lookup(const String& section, const String& ident, String& value) const
{
    Refresh();
    const int header = FindSection(section);
    if (header < 0)
        return false;
    const int key = FindKey(header, ident);
    if (key < 0)
        return false;
    value = lines_[static_cast<std::size_t>(key)].value();
    return true;
}

bool TIniFile::ReadValue(const String& section, const String& ident, String& value) const
{
    if (!Lookup(section, ident, value))
        return false;
    return !filter_ || filter_(section, ident, value);
}

String TIniFile::ReadString(const String& section, const String& ident, const String& fallback) const
{
    String value;
    return ReadValue(section, ident, value) ? value : fallback;
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value)
{
    Refresh();
    const int header = FindSection(section);
    if (header < 0) {
        lines_.push_back(SectionLine(section));
        lines_.push_back(EntryLine(ident, value));
        if (indexed_) {
            const int at = static_cast<int>(lines_.size()) - 2;
            sectionIndex_.emplace(lines_[std::size_t(at)].NameView(), at);
        }
    } else if (const int key = FindKey(header, ident); key >= 0) {
        Line& line = lines_[static_cast<std::size_t>(key)];
        // The key keeps the spelling it has in the file.
        Line updated = EntryLine(line.name(), value);
        if (updated.text == line.text)
            return;  // nothing changes on disk
        line = std::move(updated);
    } else {
        // After the section's last entry, so that blank lines and comments
        // that close the section stay below it.
        int at = header + 1;
        const int end = SectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (lines_[static_cast<std::size_t>(i)].kind == Line::Entry)
                at = i + 1;
        lines_.insert(lines_.begin() + at, EntryLine(ident, value));
        if (at + 1 == static_cast<int>(lines_.size())) {
            if (const auto keys = keyIndex_.find(header); keys != keyIndex_.end())
                keys->second.emplace(lines_.back().NameView(), at);
        } else {
            IndexChanged();  // the lines below moved
        }
    }
    Changed();
}

int TIniFile::ReadInteger(const String& section, const String& ident, int fallback) const
{
    String value;
    int number = 0;
    return ReadValue(section, ident, value) && TryStrToInt(value, number) ? number : fallback;
}

void TIniFile::WriteInteger(const String& section, const String& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const String& section, const String& ident, bool fallback) const
{
    return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const String& section, const String& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

double TIniFile::ReadFloat(const String& section, const String& ident, double fallback) const
{
    String value;
    double number = 0;
    return ReadValue(section, ident, value) && TryStrToFloat(value, number, FileFormatSettings) ? number : fallback;
}

void TIniFile::WriteFloat(const String& section, const String& ident, double value)
{
    String text = FloatToStrF(value, ffGeneral, 15, 0, FileFormatSettings);
    // Near the largest double, 15 digits round up past it: such a value
    // would read back as no number, so it takes every digit it needs.
    double back = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
    if (std::isfinite(value) && (read.ec != std::errc() || !std::isfinite(back)))
        text = FloatToStrF(value, ffGeneral, 17, 0, FileFormatSettings);
    WriteString(section, ident, text);
}

bool TIniFile::SectionExists(const String& section) const
{
    Refresh();
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const String& section, const String& ident) const
{
    String value;
    return Lookup(section, ident, value);
}

void TIniFile::ReadSection(const String& section, std::vector<String>& keys) const
{
    keys.clear();
    Refresh();
    const int header = FindSection(section);
    if (header < 0)
        return;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[static_cast<std::size_t>(i)].kind == Line::Entry)
            keys.push_back(lines_[static_cast<std::size_t>(i)].name());
}

std::vector<String> TIniFile::ReadSection(const String& section) const
{
    std::vector<String> keys;
    ReadSection(section, keys);
    return keys;
}

void TIniFile::ReadSections(std::vector<String>& sections) const
{
    sections.clear();
    Refresh();
    for (const Line& line : lines_) {
        if (line.kind != Line::Section)
            continue;
        bool known = false;
        for (const String& s : sections)
            known = known || SameText(s, line.name());
        if (!known)
            sections.push_back(line.name());
    }
}

std::vector<String> TIniFile::ReadSections() const
{
    std::vector<String> sections;
    ReadSections(sections);
    return sections;
}

void TIniFile::ReadSectionValues(const String& section, std::vector<String>& values) const
{
    values.clear();
    Refresh();
    const int header = FindSection(section);
    if (header < 0)
        return;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.kind == Line::Entry)
            values.push_back(line.name() + "=" + line.value());
    }
}

std::vector<String> TIniFile::ReadSectionValues(const String& section) const
{
    std::vector<String> values;
    ReadSectionValues(section, values);
    return values;
}

void TIniFile::EraseSection(const String& section)
{
    Refresh();
    const int header = FindSection(section);
    if (header < 0)
        return;
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
    IndexChanged();
    Changed();
}

void TIniFile::DeleteKey(const String& section, const String& ident)
{
    Refresh();
    const int header = FindSection(section);
    if (header < 0)
        return;
    const int key = FindKey(header, ident);
    if (key < 0)
        return;
    lines_.erase(lines_.begin() + key);
    IndexChanged();
    Changed();
}

void TIniFile::BeginUpdate() { ++updateDepth_; }

void TIniFile::EndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_)
        Save();
}

std::string TIniFile::TakeBatchText()
{
    Refresh();
    std::string text;
    for (const Line& line : lines_)
        text += line.text + '\n';
    updateDepth_ = 0;
    dirty_ = false;
    return text;
}

void TIniFile::UpdateFile()
{
    if (dirty_)
        Save();
}

void TIniFile::Changed()
{
    dirty_ = true;
    if (updateDepth_ == 0)
        Save();
}

void TIniFile::Save()
{
    try {
        WriteImage();
    } catch (...) {
        // The disk still holds the old file; reads show it again rather than
        // values that never reached it.
        dirty_ = false;
        loaded_ = false;
        indexed_ = false;
        throw;
    }
}

// The whole image goes to a temporary file next to the target, reaches the
// disk, and replaces the target in one rename: a reader or a crash sees the
// old file or the new one, never a mix.
void TIniFile::WriteImage()
{
    // Writing an image that lacks the unreadable file's lines would lose them.
    if (unreadable_) {
        const String reason = UnusableReason(fileName_);
        throw EIniFileException("Cannot read the file \"" + fileName_ + "\"" + (reason.empty() ? "" : ": " + reason));
    }
    std::ostringstream image;
    for (const Line& line : lines_)
        image << line.text << '\n';
    String reason;
    if (!file_rules::WriteFileAtomically(fileName_, image.str(), reason))
        throw EIniFileException("Cannot write the file \"" + fileName_ + "\": " + reason);
    dirty_ = false;
    stamp_ = CurrentStamp();
    loaded_ = true;
}

