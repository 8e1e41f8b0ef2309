#include "vcl/IniFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct TIniFile::Line {
    enum Kind { Other, Section, Entry };
    Kind kind = Other;
    String text;   // the line as it stands in the file
    String name;   // section or key name, trimmed
    String value;  // entry value, trimmed
};

namespace {

using Line = TIniFile::Line;

Line ParseLine(String text)
{
    Line line;
    const String trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != String::npos) {
            line.kind = Line::Section;
            line.name = Trim(trimmed.substr(1, close - 1));
        }
    } else if (!trimmed.empty() && trimmed.front() != ';') {
        const std::size_t equals = trimmed.find('=');
        if (equals != String::npos && equals > 0) {
            line.kind = Line::Entry;
            line.name = Trim(trimmed.substr(0, equals));
            line.value = Trim(trimmed.substr(equals + 1));
        }
    }
    line.text = std::move(text);
    return line;
}

// A value must stay on its line.
String OneLine(const String& value)
{
    String text = value;
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

Line EntryLine(const String& ident, const String& value)
{
    Line line;
    line.kind = Line::Entry;
    line.name = Trim(ident);
    line.value = Trim(OneLine(value));
    line.text = line.name + "=" + OneLine(value);
    return line;
}

Line SectionLine(const String& section)
{
    Line line;
    line.kind = Line::Section;
    line.name = Trim(section);
    line.text = "[" + line.name + "]";
    return line;
}

String SystemError(int error) { return std::strerror(error); }

}  // namespace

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
    std::ifstream in(fileName_, std::ios::binary);
    unreadable_ = now.exists && !in.is_open();
    String text;
    bool first = true;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (first && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        first = false;
        lines_.push_back(ParseLine(std::move(text)));
    }
    stamp_ = now;
    loaded_ = true;
}

int TIniFile::FindSection(const String& section) const
{
    const String name = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && SameText(lines_[i].name, name))
            return static_cast<int>(i);
    return -1;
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
    const String name = Trim(ident);
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.kind == Line::Entry && SameText(line.name, name))
            return i;
    }
    return -1;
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
    value = lines_[static_cast<std::size_t>(key)].value;
    return true;
}

String TIniFile::ReadString(const String& section, const String& ident, const String& fallback) const
{
    String value;
    return Lookup(section, ident, value) ? value : fallback;
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value)
{
    Refresh();
    const int header = FindSection(section);
    if (header < 0) {
        lines_.push_back(SectionLine(section));
        lines_.push_back(EntryLine(ident, value));
    } else if (const int key = FindKey(header, ident); key >= 0) {
        Line& line = lines_[static_cast<std::size_t>(key)];
        // The key keeps the spelling it has in the file.
        Line updated = EntryLine(line.name, value);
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
    }
    Changed();
}

int TIniFile::ReadInteger(const String& section, const String& ident, int fallback) const
{
    String value;
    int number = 0;
    return Lookup(section, ident, value) && TryStrToInt(value, number) ? number : fallback;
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
    return Lookup(section, ident, value) && TryStrToFloat(value, number, FileFormatSettings) ? number : fallback;
}

void TIniFile::WriteFloat(const String& section, const String& ident, double value)
{
    WriteString(section, ident, FloatToStrF(value, ffGeneral, 15, 0, FileFormatSettings));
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
            keys.push_back(lines_[static_cast<std::size_t>(i)].name);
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
            known = known || SameText(s, line.name);
        if (!known)
            sections.push_back(line.name);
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
            values.push_back(line.name + "=" + line.value);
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
    Changed();
}

void TIniFile::BeginUpdate() { ++updateDepth_; }

void TIniFile::EndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_)
        Save();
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
        throw;
    }
}

// The whole image goes to a temporary file next to the target, reaches the
// disk, and replaces the target in one rename: a reader or a crash sees the
// old file or the new one, never a mix.
void TIniFile::WriteImage()
{
    // Writing an image that lacks the unreadable file's lines would lose them.
    if (unreadable_)
        throw EIniFileException("Cannot read the file \"" + fileName_ + "\"");
    // Write through a symbolic link to the file it names, keeping the link.
    String target = fileName_;
    if (char* resolved = ::realpath(fileName_.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    std::ostringstream image;
    for (const Line& line : lines_)
        image << line.text << '\n';
    const std::string content = image.str();

    String temporary = target + ".tmpXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw EIniFileException("Cannot write the file \"" + fileName_ + "\": " + SystemError(errno));
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw EIniFileException("Cannot write the file \"" + fileName_ + "\": " + SystemError(error));
    };
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw EIniFileException("Cannot write the file \"" + fileName_ + "\": " + SystemError(error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw EIniFileException("Cannot write the file \"" + fileName_ + "\": " + SystemError(error));
    }
    // The rename itself reaches the disk with the folder.
    const String dirName = ExtractFileDir(target);
    const String folder = dirName.empty() ? String(".") : dirName;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    dirty_ = false;
    stamp_ = CurrentStamp();
    loaded_ = true;
}
