#pragma once
// Small pieces shared by the generator's readers of user text files.
#include "vcl/SysTypes.h"

#include <string>

namespace text_files {

// A line as a message shows it: without surrounding white space, control
// characters (of a binary file) as '?'.
std::string ShownLine(const std::string& line);

// "Cannot open <file name>: <reason of the last failed call>."
std::string CannotOpenMessage(const String& path);

}  // namespace text_files
