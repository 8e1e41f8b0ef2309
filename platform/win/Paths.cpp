#include "win/Paths.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <QCoreApplication>
#include <QStandardPaths>

std::string ToFileSystemPath(const std::string& windowsStyle)
{
    std::string path = windowsStyle;
    const bool fromCurrentFolder = !path.empty() && path.front() == '\\';
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (fromCurrentFolder) {
        std::string folder = CurrentDirectory();
        if (folder == "/")
            folder.clear();
        return folder + path;
    }
    return path;
}

std::string ProgramFilePath()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ProgramDirectory()
{
    const std::string file = ProgramFilePath();
    const std::size_t slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string CurrentDirectory()
{
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

std::string UserConfigDirectory()
{
    std::string folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
    // Without an application object Qt knows no program name: the folder is
    // then named after the executable, as it would be with one.
    if (!folder.empty() && QCoreApplication::applicationName().isEmpty()) {
        const std::string program = ProgramFilePath();
        const std::size_t slash = program.find_last_of('/');
        folder += "/" + (slash == std::string::npos ? std::string("korvelle") : program.substr(slash + 1));
    }
    return folder;
}
