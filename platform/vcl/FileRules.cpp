#include "vcl/FileRules.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_rules {

namespace {

String KindReason(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode))
        return "it is a pipe, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "it is a device, not a file";
    if (S_ISSOCK(st.st_mode))
        return "it is a socket, not a file";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    return String();
}

String Reason(const struct stat& st, std::int64_t cap)
{
    String reason = KindReason(st);
    if (reason.empty() && st.st_size > cap)
        reason = "it is larger than " + SizeText(cap);
    return reason;
}

String Folder(const String& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == String::npos ? String(".") : slash == 0 ? String("/") : path.substr(0, slash);
}

// The temporary of a save: the target's name, ".tmp" and six characters.
String TemporaryPattern(const String& target) { return target + ".tmpXXXXXX"; }

}  // namespace

String SizeText(std::int64_t bytes)
{
    if (bytes >= MiB && bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    if (bytes >= KiB && bytes % KiB == 0)
        return std::to_string(bytes / KiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

String UnreadableReason(const String& path, std::int64_t cap)
{
    struct stat st {};
    if (path.empty())
        return std::strerror(ENOENT);
    if (::stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    return Reason(st, cap);
}

int OpenForReading(const String& path, std::int64_t cap, String& reason)
{
    reason = UnreadableReason(path, cap);
    if (!reason.empty())
        return -1;
    // Without waiting: the path may have become a pipe since the look.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        reason = std::strerror(errno);
    else
        reason = Reason(st, cap);
    if (!reason.empty()) {
        ::close(fd);
        return -1;
    }
    // Reads of a regular file block as usual from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadWholeFile(const String& path, std::int64_t cap, std::string& content, String& reason)
{
    content.clear();
    const int fd = OpenForReading(path, cap, reason);
    if (fd < 0)
        return false;
    struct stat st {};
    ::fstat(fd, &st);
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // A file that grows while it is read stops at the cap.
        if (static_cast<std::int64_t>(content.size()) + n > cap) {
            reason = "it is larger than " + SizeText(cap);
            ok = false;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) {
        content.clear();
        content.shrink_to_fit();
    }
    return ok;
}

String UnwritableReason(const String& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return String();
    String reason = KindReason(st);
    if (!reason.empty())
        return reason;
    // The superuser may write anything, so the permission bits decide: a
    // file nobody may write was made read-only on purpose.
    if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
        return "the file is read-only";
    return String();
}

// --- writing ------------------------------------------------------------------------

AtomicWriter::AtomicWriter(const String& path)
{
    // Through a symbolic link to the file it names, keeping the link.
    target_ = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target_ = resolved;
        std::free(resolved);
    }
    const String reason = UnwritableReason(target_);
    if (!reason.empty()) {
        Fail(reason);
        return;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0)
        mode_ = st.st_mode & 07777;
    RemoveStaleTemporaries(target_);
    temporary_ = TemporaryPattern(target_);
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        Fail(errno);
        return;
    }
    // Held while the temporary lives: a save that finds it unlocked knows
    // its writer is gone.
    ::flock(fd_, LOCK_EX);
}

AtomicWriter::~AtomicWriter()
{
    if (fd_ >= 0) {
        ::unlink(temporary_.c_str());
        ::close(fd_);
    }
}

bool AtomicWriter::Fail(int error) { return Fail(String(std::strerror(error))); }

bool AtomicWriter::Fail(const String& reason)
{
    if (error_.empty())
        error_ = reason;
    if (fd_ >= 0) {
        ::unlink(temporary_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    return false;
}

bool AtomicWriter::Write(std::string_view bytes)
{
    if (!Ok())
        return false;
    buffer_.append(bytes);
    return buffer_.size() < (1 << 20) || Flush();
}

bool AtomicWriter::Flush()
{
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
    return true;
}

bool AtomicWriter::Commit()
{
    if (!Ok() || !Flush())
        return false;
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0)
        return Fail(errno);
    // Renamed while still held, so that no other save takes it for stale.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Fail(errno);
    ::close(fd_);
    fd_ = -1;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(Folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool WriteFileAtomically(const String& path, std::string_view content, String& reason)
{
    AtomicWriter writer(path);
    const bool ok = writer.Write(content) && writer.Commit();
    reason = writer.Error();
    return ok;
}

// A save killed between making its temporary and the rename leaves the
// temporary behind. Each live save holds a lock on its own, so one that can
// be locked belongs to nobody.
void RemoveStaleTemporaries(const String& path)
{
    String target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    const String folder = Folder(target);
    const std::size_t slash = target.find_last_of('/');
    const String prefix = (slash == String::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const String name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const String file = folder + "/" + name;
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(file.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace file_rules
