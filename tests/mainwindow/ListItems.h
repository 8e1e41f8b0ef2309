#pragma once
// The entries of a list or memo as plain strings, for comparing with a
// table of expected texts.
#include <string>
#include <vector>

#include "vcl/Classes.h"

using Lines = std::vector<std::string>;

inline Lines ItemsOf(const TStrings* s)
{
    Lines out;
    for (int i = 0; i < s->Count(); ++i)
        out.push_back((*s)[i]);
    return out;
}

// The first entry that reads `text`, or -1.
inline int EntryOf(const TStrings* s, const std::string& text)
{
    for (int i = 0; i < s->Count(); ++i)
        if ((*s)[i] == text)
            return i;
    return -1;
}

// Whether an entry holds `part`.
inline bool AnyEntryWith(const TStrings* s, const std::string& part)
{
    for (int i = 0; i < s->Count(); ++i)
        if ((*s)[i].find(part) != std::string::npos)
            return true;
    return false;
}
