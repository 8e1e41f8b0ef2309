#pragma once
// A copy of the program in a new folder of its own: it keeps its
// configuration beside itself, away from the other tests' runs, and starts
// without one. The folder goes with the object.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

class ProgramCopy {
public:
    // The folder is /tmp/<prefix>-XXXXXX.
    explicit ProgramCopy(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = std::strerror(errno);
            return;
        }
        folder_ = pattern;
        std::error_code error;
        std::filesystem::copy_file(KORVELLE_EXE, Program(), error);
        if (error)
            error_ = error.message();
    }
    ~ProgramCopy()
    {
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // Why the copy could not be made; empty when it was.
    const std::string& Error() const { return error_; }
    const std::string& Folder() const { return folder_; }
    std::string Program() const { return folder_ + "/korvelle"; }
    std::string Configuration() const { return Program() + ".INI"; }

private:
    std::string folder_, error_;
};
