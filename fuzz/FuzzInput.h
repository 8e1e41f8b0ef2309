#pragma once
// What the readers' fuzz targets share: each input becomes a file the
// reader opens by name, as it opens a user's file, in a folder of the
// process's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>

namespace fuzz_input {

// The Qt application a reader needs (fonts, images, the screen), on the
// offscreen platform unless told otherwise; made once, kept for the run.
template <class Application>
void StartQt(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static Application app(*argc, *argv);
}

// The process's own folder for the files it writes, made at the first call:
// under TMPDIR when it is set (`make fuzz` gives each run one and removes it
// afterwards, however the targets end: libFuzzer leaves a crash, a time-out
// or an out-of-memory by _Exit), else in memory where the system has a
// memory file system, so that the saves' flushes to the disk cost nothing.
// A run that ends by exit() removes the folder itself.
inline const std::string& Folder()
{
    // Kept for the exit handler, which runs after the static objects made
    // later than it are destroyed: never freed.
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        for (const std::string& parent : {std::string(tmp && *tmp ? tmp : "/dev/shm"), std::string("/tmp")}) {
            std::string pattern = parent + "/korvelle-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data())) {
                auto* made = new std::string(pattern);
                std::atexit([] {
                    std::error_code ignored;
                    std::filesystem::remove_all(Folder(), ignored);
                });
                return made;
            }
        }
        std::abort();
    }();
    return *folder;
}

// The input's file (with the given ending), rewritten for each input.
inline std::string Write(const std::uint8_t* data, std::size_t size, const char* ending)
{
    const std::string path = Folder() + "/input" + ending;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzz_input
