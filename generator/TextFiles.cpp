/*
 * Loads a user's text file, wording any failure for display, and prepares single lines of it for
 * quoting in messages.
 */
#include "generator/TextFiles.h"

#include "vcl/FileRules.h"
#include "vcl/SysUtils.h"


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
    // The cast makes bytes from 0x80 up compare as large values where char is signed, so UTF-8
    // letters stay; inner tabs stay too.
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            c = '?';
    return t;
}

bool ReadUserFile(const String& path, std::int64_t cap, std::string& content, std::string& message)
{
    String reason;
    if (file_rules::ReadWholeFile(path, cap, content, reason))
        return true;
    message = "Cannot open " + ExtractFileName(path) + ": " + reason + ".";
    return false;
}

}  // namespace text_files
