#pragma once
// Hostile and damaged files for every kind of file the program reads and
// writes: each kind's test describes the kind in a FileKind and runs the
// same table of cases over it.
//
// Reading: a named pipe, a link to /dev/zero, a folder, a file one byte over
// the kind's cap, a truncated file and a file of unreadable numbers must each
// be refused with a message, without blocking (a guard ends the process) and
// without the memory growing.
// Writing: a save over a read-only file and a save on a full disk (a 64 KiB
// tmpfs, where mounting is allowed) must keep the old file and say so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace hostile {

struct FileKind {
    std::string name;  // for the trace
    std::string ext;   // the file name's ending, with the dot
    std::int64_t cap;  // the reader's size cap
    std::string good;  // a file the reader takes (the old file of the save cases)
    std::string truncated;
    std::string unreadableNumbers;
    // The refusal message for the file at path, "" when the reader took it.
    std::function<std::string(const std::string& path)> read;
    // Saves new content over path: "" when saved, else the message shown.
    // Empty for a kind without a writer.
    std::function<std::string(const std::string& path)> save;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline long PeakKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The bytes this process has had from read calls so far (rchar of
// /proc/self/io, the page cache's included): a reader that refuses a file by
// its size adds next to nothing, one that reads it first adds the file.
inline long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// Runs the reader; a reader that blocks ends the process after a generous
// bound, so the run fails instead of hanging.
inline std::string GuardedRead(const FileKind& kind, const std::string& path)
{
    ::alarm(120);
    const std::string message = kind.read(path);
    ::alarm(0);
    return message;
}

// The reading cases in folder, each refused with a message and no growth.
inline void ExpectRefusesHostileFiles(const FileKind& kind, const std::string& folder)
{
    SCOPED_TRACE(kind.name);
    const std::string base = folder + "/hostile-" + kind.name;
    std::vector<std::pair<std::string, std::string>> cases;  // label, path
    const std::string fifo = base + "-fifo" + kind.ext;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    cases.push_back({"a named pipe", fifo});
    const std::string zero = base + "-zero" + kind.ext;
    std::filesystem::create_symlink("/dev/zero", zero);
    cases.push_back({"a link to /dev/zero", zero});
    const std::string dir = base + "-folder" + kind.ext;
    std::filesystem::create_directory(dir);
    cases.push_back({"a folder", dir});
    // Sparse: over the cap without taking the disk.
    const std::string huge = base + "-huge" + kind.ext;
    WriteAll(huge, kind.good);
    ASSERT_EQ(::truncate(huge.c_str(), kind.cap + 1), 0);
    cases.push_back({"a file over the cap", huge});
    const std::string truncated = base + "-truncated" + kind.ext;
    WriteAll(truncated, kind.truncated);
    cases.push_back({"a truncated file", truncated});
    const std::string numbers = base + "-numbers" + kind.ext;
    WriteAll(numbers, kind.unreadableNumbers);
    cases.push_back({"unreadable numbers", numbers});

    const std::string good = base + "-good" + kind.ext;
    WriteAll(good, kind.good);
    EXPECT_EQ(GuardedRead(kind, good), "") << "the good file is refused";

    for (const auto& [label, path] : cases) {
        SCOPED_TRACE(label);
        const long before = PeakKiB();
        const std::string message = GuardedRead(kind, path);
        EXPECT_FALSE(message.empty()) << "taken without a word";
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_NE(message.find(name), std::string::npos) << "the message does not name the file: " << message;
        EXPECT_LT(PeakKiB() - before, 64 * 1024) << "the memory grew";
    }
}

// A 64 KiB tmpfs at a folder of its own while it lives.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder)
    {
        std::filesystem::create_directories(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0)
            mounted_ = true;
        else
            why_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    // Takes every free byte.
    void Fill() const
    {
        const std::string filler = folder_ + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }

private:
    std::string folder_, why_;
    bool mounted_ = false;
};

inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save over a read-only file and a save on a full disk keep the old file
// and say so; no temporary stays behind.
inline void ExpectSaveKeepsOldFile(const FileKind& kind, const std::string& folder)
{
    SCOPED_TRACE(kind.name);
    {
        SCOPED_TRACE("a read-only file");
        const std::string path = folder + "/readonly-" + kind.name + kind.ext;
        WriteAll(path, kind.good);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const auto before = FolderEntries(folder);
        const std::string message = kind.save(path);
        EXPECT_NE(message.find("read-only"), std::string::npos) << message;
        EXPECT_EQ(ReadAll(path), kind.good);
        EXPECT_EQ(FolderEntries(folder), before);
        ::chmod(path.c_str(), 0644);
    }
    SCOPED_TRACE("a full disk");
    SmallDisk disk(folder + "/small-" + kind.name);
    if (!disk.Mounted()) {
        std::cout << "[  SKIPPED ] the full disk of " << kind.name << ": " << disk.Why() << "\n";
        return;
    }
    const std::string path = folder + "/small-" + kind.name + "/old" + kind.ext;
    WriteAll(path, kind.good);
    disk.Fill();
    const auto before = FolderEntries(folder + "/small-" + kind.name);
    const std::string message = kind.save(path);
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_EQ(ReadAll(path), kind.good);
    EXPECT_EQ(FolderEntries(folder + "/small-" + kind.name), before);
}

}  // namespace hostile
