#pragma once
// The program keeps Windows-style names in its texts ("Help\MainWindow.rtf",
// "\ScreenShot"); they meet the file system only through ToFileSystemPath.
#include <string>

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
