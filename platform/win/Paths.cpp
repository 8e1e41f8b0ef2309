/*
 * Turns the program's backslash names into file-system paths and chooses the folder they belong
 * to. FindDataFile and WritableDataPath return a name starting with '/' unchanged; other names are
 * made relative by RelativeDataName and put behind a folder by Join. Reading tries the working
 * directory and then folders derived from the executable's path, while writing probes the working
 * directory and falls back to the user's data folder. Failed system lookups come back as empty
 * strings, and the test override is the only state kept between calls.
 */
#include "win/Paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <QCoreApplication>
#include <QStandardPaths>

std::string ToFileSystemPath(const std::string& windowsStyle)
{
    std::string path = windowsStyle;
    // Must be read before the loop: afterwards a leading '\' is a '/' and looks the same as an
    // absolute path.
    const bool fromCurrentFolder = !path.empty() && path.front() == '\\';
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (fromCurrentFolder) {
        std::string folder = CurrentDirectory();
        // The converted path already starts with '/', so in the root folder "\ScreenShot" gives
        // "/ScreenShot" and not "//ScreenShot".
        if (folder == "/")
            folder.clear();
        return folder + path;
    }
    return path;
}

namespace {

std::string& ProgramPathOverride()
{
    static std::string path;
    return path;
}

// The Windows-style name as a path relative to a data folder: separators
// turned, a leading one (which means "the folder the program works in")
// dropped.
std::string RelativeDataName(const std::string& windowsStyle)
{
    // The leading '\' is cut off first, because ToFileSystemPath would put the current directory
    // in front of it. "\WaveForm\Example.fun" becomes "WaveForm/Example.fun".
    std::string name = ToFileSystemPath(windowsStyle.empty() || windowsStyle.front() != '\\'
                                            ? windowsStyle
                                            : windowsStyle.substr(1));
    while (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    return name;
}

// Joins a folder and a relative name; "/" stays a single separator.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Qt names its per-program folders after the application; without an
// application object the executable's name stands in, as it would with one.
std::string WithProgramName(std::string folder)
{
    // Without an application name Qt returns a folder that lacks the program's own part, so the
    // executable's file name is appended. An empty folder stays empty, which keeps "the system has
    // none" recognisable.
    if (!folder.empty() && QCoreApplication::applicationName().isEmpty()) {
        const std::string program = ProgramFilePath();
        const std::size_t slash = program.find_last_of('/');
        folder += "/" + (slash == std::string::npos ? std::string("korvelle") : program.substr(slash + 1));
    }
    return folder;
}

}  // namespace

void SetProgramFilePathForTests(const std::string& path) { ProgramPathOverride() = path; }

std::string ProgramFilePath()
{
    if (!ProgramPathOverride().empty())
        return ProgramPathOverride();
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
    // For a program directly under the root, substr(0, 0) would give an empty string, which here
    // means that the folder is unknown.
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
    return WithProgramName(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString());
}

std::string UserDataDirectory()
{
    return WithProgramName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

bool IsInstalledProgramFolder(const std::string& programFolder)
{
    if (programFolder.empty())
        return false;
    std::error_code error;
    // For "/usr/bin" this tests "/usr/share/korvelle"; a failed lookup counts as not installed.
    return std::filesystem::is_directory(std::filesystem::path(programFolder) / ".." / "share" / "korvelle", error);
}

bool FolderTakesNewFiles(const std::string& folder)
{
    std::string probe = Join(folder, ".korvelle-probe-XXXXXX");
    // mkstemp replaces the X's in the buffer with a name not yet in use, so no existing file is
    // touched and unlink below removes exactly the file just made.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::vector<std::string> InstalledDataFolders()
{
    namespace fs = std::filesystem;
    std::vector<std::string> folders;
    auto add = [&folders](const fs::path& folder) {
        if (folder.empty())
            return;
        // Normalising the text lets duplicates compare equal: "/usr/bin/../share/korvelle" becomes
        // "/usr/share/korvelle". The disk is not consulted, so symbolic links stay unresolved.
        const std::string text = folder.lexically_normal().string();
        if (std::find(folders.begin(), folders.end(), text) == folders.end())
            folders.push_back(text);
    };
    const std::string program = ProgramDirectory();
    if (!program.empty()) {
        add(fs::path(program));
        add(fs::path(program) / ".." / "share" / "korvelle");
    }
#ifdef KORVELLE_INSTALLED_DATA_DIR
    add(fs::path(KORVELLE_INSTALLED_DATA_DIR));
#endif
    return folders;
}

std::string FindDataFile(const std::string& windowsStyle)
{
    namespace fs = std::filesystem;
    const std::string name = RelativeDataName(windowsStyle);
    std::error_code error;
    // A name the user gave in full (from a file dialog) is taken as it is.
    if (!windowsStyle.empty() && windowsStyle.front() == '/')
        return windowsStyle;
    const std::string here = Join(CurrentDirectory(), name);
    if (fs::exists(here, error))
        return here;
    for (const std::string& folder : InstalledDataFolders()) {
        const std::string there = Join(folder, name);
        if (fs::exists(there, error))
            return there;
    }
    return here;
}

std::string WritableDataPath(const std::string& windowsStyle)
{
    if (!windowsStyle.empty() && windowsStyle.front() == '/')
        return windowsStyle;
    const std::string name = RelativeDataName(windowsStyle);
    const std::string current = CurrentDirectory();
    if (!current.empty() && FolderTakesNewFiles(current))
        return Join(current, name);
    const std::string user = UserDataDirectory();
    // With no user folder either, the working-directory path is the last resort. Only a path is
    // returned; no folder is created here.
    if (user.empty())
        return Join(current, name);
    return Join(user, name);
}
