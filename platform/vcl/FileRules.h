#pragma once
// The one way the program opens the files a user names, for reading and for
// writing, so that no reader or writer can forget a part of it.
//
// Reading: only a regular file (a symbolic link is followed) of at most the
// reader's cap is read. A folder, a pipe, a device, a socket or a larger file
// is refused with a reason a message can show, before anything blocks or
// grows: a FIFO is opened without waiting for a writer, and a file that grows
// while it is read stops at the cap.
//
// Writing: the whole new content goes to a temporary file in the target's
// folder, reaches the disk and is renamed over the target, so a crash, a kill
// or a full disk leaves the old file or the new one, never a part. A target
// that is not a regular file, or whose permission bits let nobody write it,
// is refused and left alone (the superuser may write anything, so the mode
// decides, not the open call). A temporary is held locked while its save
// lives; a save removes the ones killed saves of the same file left behind.
#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/SysTypes.h"

namespace file_rules {

// Caps fit for each kind of file: far above what the program writes, far
// below what would hurt.
constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * KiB;
constexpr std::int64_t ConfigurationCap = 16 * MiB;
constexpr std::int64_t CalibrationCap = 1 * MiB;
constexpr std::int64_t CompensationCap = 16 * MiB;
constexpr std::int64_t FunctionCap = 1 * MiB;
constexpr std::int64_t TextWaveformCap = 16 * MiB;
constexpr std::int64_t CurveTextCap = 4 * MiB;
constexpr std::int64_t ChartCap = 1024 * MiB;
// The largest bitmap the program writes is a screen shot of a panel filling
// an 8K screen (7680 x 4320) at 24 bits a pixel: 95 MiB. Its picture in
// memory (127 MiB at 32 bits) is about the most the image library decodes
// at all (128 MiB), so a third more than the shot is room enough.
constexpr std::int64_t BitmapCap = 128 * MiB;
// The help topics shipped are at most 9 KiB. A topic of the cap, over 25
// times that, still shows within a second; a large file named as a topic by
// mistake cannot hold the program up for long.
constexpr std::int64_t HelpTopicCap = 256 * KiB;

// "1 MiB", "16 KiB", "100 bytes".
String SizeText(std::int64_t bytes);

// Why the file at path cannot be read under the cap ("" when it can). A
// missing file: the system's text ("No such file or directory").
String UnreadableReason(const String& path, std::int64_t cap);

// Opens path for reading under the rule: a descriptor, or -1 with reason set.
int OpenForReading(const String& path, std::int64_t cap, String& reason);

// The whole file into content; false with reason when the rule refuses it or
// a read fails (content is then empty).
bool ReadWholeFile(const String& path, std::int64_t cap, std::string& content, String& reason);

// Why the file at path cannot be written over ("" when it can, or when it
// does not exist): not a regular file, or read-only.
String UnwritableReason(const String& path);

// A save of one file: Write the content in pieces, then Commit. A writer
// destroyed without a successful Commit removes its temporary and leaves the
// target as it was. Every call after a failure fails with the first reason.
class AtomicWriter {
public:
    explicit AtomicWriter(const String& path);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    bool Write(std::string_view bytes);
    bool Commit();
    bool Ok() const { return error_.empty(); }
    // Why the save failed: "the file is read-only", "No space left on device".
    const String& Error() const { return error_; }

private:
    bool Flush();
    bool Fail(int error);
    bool Fail(const String& reason);

    String target_, temporary_, error_;
    int fd_ = -1;
    unsigned mode_ = 0644;
    std::string buffer_;
};

// The whole content at once; false with reason when the old file was kept.
bool WriteFileAtomically(const String& path, std::string_view content, String& reason);

// Removes the temporaries that killed saves of path left (those no live save
// holds locked).
void RemoveStaleTemporaries(const String& path);

}  // namespace file_rules
