#pragma once
// The program keeps Windows-style names in its texts ("Help\MainWindow.rtf",
// "\ScreenShot"); they meet the file system only through ToFileSystemPath.
#include <string>
#include <vector>

// Maps a Windows-style name to a file-system path:
// - a name that starts with '\' ("\ScreenShot") is taken relative to the
//   current directory ("<cwd>/ScreenShot"): the program means the folder it
//   runs in, not the root of the file system;
// - every other '\' becomes '/';
// - names already in file-system form stay as they are: relative ones
//   ("Help/MainWindow.rtf") relative, absolute ones ("/tmp/x.ini", from a
//   file dialog) absolute.
std::string ToFileSystemPath(const std::string& windowsStyle);

// The executable's full path (from /proc/self/exe); empty when unknown.
std::string ProgramFilePath();
// The folder of the executable, without a trailing '/'.
std::string ProgramDirectory();
// The current working directory, without a trailing '/' (except for "/").
std::string CurrentDirectory();
// The user's folder for this program's configuration (the system's
// per-application configuration place, such as ~/.config/<program>); empty
// when the system has none. The folder may not exist yet.
std::string UserConfigDirectory();

// Whether the program in `programFolder` is an installed one: its data lie
// in <prefix>/share/korvelle beside its <prefix>/bin. A program run from
// its build folder (or any folder of its own) has no such neighbour.
bool IsInstalledProgramFolder(const std::string& programFolder);

// Whether a new file can be made in the folder. Permission bits answer yes
// to the superuser almost everywhere, also on read-only mounts and in /proc,
// so only making (and removing) a file tells.
bool FolderTakesNewFiles(const std::string& folder);

// The folders, after the working directory, where the data the program
// ships (help topics, the example function) is looked for: the program's own
// folder, the installed data folder found from it (<prefix>/share/korvelle
// beside <prefix>/bin), and the data folder the build was made to install
// into. Without duplicates, in that order.
std::vector<std::string> InstalledDataFolders();

// Finds a shipped data file by its Windows-style name ("Help\Main.rtf",
// "\WaveForm\Example.fun"): the working directory first, then the
// InstalledDataFolders. When no place has it, the working-directory path,
// so that a message names where the user looks first.
std::string FindDataFile(const std::string& windowsStyle);

// Where a file or folder the user makes (calibrations, compensation curves,
// screen shots, custom functions, chart files) goes, by its Windows-style
// name ("\ScreenShot"): under the working directory when new files can be
// made there, otherwise under the user's data folder for this program
// (such as ~/.local/share/<program>).
std::string WritableDataPath(const std::string& windowsStyle);

// The user's data folder for this program; empty when the system has none.
std::string UserDataDirectory();

// Makes ProgramFilePath answer path instead of the running executable (an
// empty path restores it): tests place a program as an installation would.
void SetProgramFilePathForTests(const std::string& path);
