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
// - Only a regular file of at most MaxFileBytes is read; anything else (a
//   device, a FIFO, a link to one, a folder, a larger file) reads as empty
//   and is never written over. UnusableReason tells why.
// - A file without write permission is never replaced: a write throws.
// - A save also removes the temporaries that saves of the same file left
//   when they were killed (those no live save holds).
// - Reads and writes find sections and keys through an index: a lookup does
//   not grow with the size of the file.
#include "vcl/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Hash and equality of texts without case, as SameText compares them: for
// unordered containers of names that are searched with any text (a
// std::string_view too) without a folded copy of it.
struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const;
};
struct TTextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

class EIniFileException : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// Sees each text a Read call found for a key, before it is converted; it may
// change the text (true) or refuse it (false: the caller's default is used).
// Keys missing from the file are not shown to it.
using TIniReadFilter = std::function<bool(const String& section, const String& ident, String& value)>;

class TIniFile {
public:
    static constexpr std::int64_t MaxFileBytes = 16 * 1024 * 1024;

    // Why the file at path cannot serve as an INI file ("" when it can, or
    // when it does not exist).
    static String UnusableReason(const String& path);

    explicit TIniFile(const String& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const String& FileName() const { return fileName_; }

    void SetReadFilter(TIniReadFilter filter) { filter_ = std::move(filter); }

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
    // Ends the batch without writing the file: the text the file would now
    // hold, for a caller that saves it elsewhere.
    std::string TakeBatchText();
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
    // Lookup with the read filter applied.
    bool ReadValue(const String& section, const String& ident, String& value) const;
    void BuildIndex() const;
    void IndexChanged() { indexed_ = false; }

    String fileName_;
    mutable std::vector<Line> lines_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    mutable bool unreadable_ = false;  // exists but cannot be read: never overwrite
    int updateDepth_ = 0;
    bool dirty_ = false;
    TIniReadFilter filter_;
    // Section name (without case) -> header line of its first occurrence;
    // per header looked into, key name (without case) -> line of its first
    // entry. Searched with the caller's text as it is, without a copy.
    using TKeyLines = std::unordered_map<String, int, TTextHash, TTextEqual>;
    mutable bool indexed_ = false;
    mutable TKeyLines sectionIndex_;
    mutable std::unordered_map<int, TKeyLines> keyIndex_;
};
