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
