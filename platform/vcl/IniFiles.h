#pragma once
// The class library's INI file: "[Section]" header lines and "Key=Value"
// entry lines.
//
// - Sections and keys match without case and are written exactly as given.
// - A missing file, section or key reads as the caller's default.
// - A write changes an existing key in its own line, adds a new key after the
//   last entry line of its section and a new section at the end of the file;
//   every other line (comments, blank lines, unknown keys, odd text) stays.
// - Numbers always use '.' as decimal separator, whatever the display
//   format: integers decimal (read also "0x"/"0X" hexadecimal), booleans "1"
//   and "0" (read as integers: non-zero is true), floats in the general format
//   with up to 15 significant digits.
// - Every write reaches the disk at once and atomically: the whole file goes
//   to a temporary file in the same folder, is flushed to the disk and then
//   renamed over the old one, so a crash mid-save leaves either the old or the
//   new file, never a half-written one. A failed write throws
//   EIniFileException and leaves the old file as it was.
// - Reads see the file as it is on disk: the image is loaded again whenever
//   the file changed since the last look (another TIniFile, another program).
// - Lines may end in LF or CRLF; the file is written with LF.
#include "vcl/SysUtils.h"

#include <cstdint>
#include <vector>

class EIniFileException : public EInOutError {
public:
    using EInOutError::EInOutError;
};

class TIniFile {
public:
    explicit TIniFile(const String& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const String& FileName() const { return fileName_; }

    String ReadString(const String& section, const String& ident, const String& fallback) const;
    void WriteString(const String& section, const String& ident, const String& value);

    int ReadInteger(const String& section, const String& ident, int fallback) const;
    void WriteInteger(const String& section, const String& ident, int value);

    bool ReadBool(const String& section, const String& ident, bool fallback) const;
    void WriteBool(const String& section, const String& ident, bool value);

    // The value passes through a 64-bit double on its way to and from the
    // file; a text that is not a '.'-separated number reads as the fallback.
    double ReadFloat(const String& section, const String& ident, double fallback) const;
    void WriteFloat(const String& section, const String& ident, double value);

    bool SectionExists(const String& section) const;
    bool ValueExists(const String& section, const String& ident) const;

    // Key names of a section as written in the file, in file order.
    std::vector<String> ReadSection(const String& section) const;
    void ReadSection(const String& section, std::vector<String>& keys) const;
    // Section names in file order.
    std::vector<String> ReadSections() const;
    void ReadSections(std::vector<String>& sections) const;
    // "Key=Value" texts of a section, in file order.
    std::vector<String> ReadSectionValues(const String& section) const;
    void ReadSectionValues(const String& section, std::vector<String>& lines) const;

    void EraseSection(const String& section);  // header and all its lines
    void DeleteKey(const String& section, const String& ident);

    // Batching for long saves: between BeginUpdate and the matching
    // EndUpdate, writes change only the image in memory; EndUpdate writes the
    // file once (and throws as a write does). Calls nest.
    void BeginUpdate();
    void EndUpdate();
    // Writes pending changes now (nothing to do outside a batch).
    void UpdateFile();

    // One line of the file image (used by the implementation only).
    struct Line;

private:
    struct Stamp {
        bool exists = false;
        std::int64_t seconds = 0, nanoseconds = 0, size = 0;
        std::uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };

    void Refresh() const;  // reload the image when the file changed
    void Changed();        // write now, or mark for the end of the batch
    void Save();         // on failure the image is dropped, to be reloaded
    void WriteImage();
    Stamp CurrentStamp() const;
    // Index of the header line of a section, or -1.
    int FindSection(const String& section) const;
    // Index of a key's line within the section starting at `header`, or -1.
    int FindKey(int header, const String& ident) const;
    int SectionEnd(int header) const;  // one past the section's last line
    bool Lookup(const String& section, const String& ident, String& value) const;

    String fileName_;
    mutable std::vector<Line> lines_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    mutable bool unreadable_ = false;  // exists but cannot be read: never overwrite
    int updateDepth_ = 0;
    bool dirty_ = false;
};
