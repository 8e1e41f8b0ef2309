#pragma once
// Small pieces shared by the generator's readers of user text files.
#include "vcl/SysTypes.h"

#include <cstdint>
#include <string>

namespace text_files {

// A line as a message shows it: without surrounding white space, control
// characters (of a binary file) as '?'.
std::string ShownLine(const std::string& line);

// Reads a whole file under the file rule (regular files of at most cap
// bytes); false with message "Cannot open <file name>: <reason>." when not.
bool ReadUserFile(const String& path, std::int64_t cap, std::string& content, std::string& message);

}  // namespace text_files
