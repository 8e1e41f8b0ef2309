#pragma once
// What the readers' fuzz targets share: each input becomes a file the
// reader opens by name, as it opens a user's file, in a folder of the
// process's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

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

// The input's file (with the given ending), rewritten for each input; in
// memory where the system has a memory file system, so that the saves'
// flushes to the disk cost nothing.
inline std::string Write(const std::uint8_t* data, std::size_t size, const char* ending)
{
    static const std::string folder = [] {
        char inMemory[] = "/dev/shm/korvelle-fuzz-XXXXXX";
        char onDisk[] = "/tmp/korvelle-fuzz-XXXXXX";
        if (::mkdtemp(inMemory))
            return std::string(inMemory);
        if (!::mkdtemp(onDisk))
            std::abort();
        return std::string(onDisk);
    }();
    const std::string path = folder + "/input" + ending;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzz_input
