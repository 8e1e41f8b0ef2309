#include "generator/TextFiles.h"

#include "vcl/SysUtils.h"

#include <cerrno>
#include <cstring>

namespace text_files {

std::string ShownLine(const std::string& line)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    std::size_t b = 0, e = line.size();
    while (b < e && space(line[b]))
        ++b;
    while (e > b && space(line[e - 1]))
        --e;
    std::string t = line.substr(b, e - b);
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            c = '?';
    return t;
}

std::string CannotOpenMessage(const String& path)
{
    return "Cannot open " + ExtractFileName(path) + ": " + std::strerror(errno) + ".";
}

}  // namespace text_files
