#pragma once
// Text waveforms: files of whole-number sample pairs, left then right,
// separated by any white space (one pair per line is usual). The whole file
// is read into new arrays; a caller keeps its previous waveform unless the
// result says the new one loaded.
#include "vcl/SysTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// One second at 44100 Hz.
constexpr std::size_t TextWaveformMaxPairs = 44100;

enum class TextWaveStatus {
    Ok,
    Truncated,   // loaded the first TextWaveformMaxPairs; Message tells
    CannotOpen,  // nothing loaded
    BadLine,     // nothing loaded; Message names the line
    Empty,       // no pair in the file: nothing loaded
};

struct TextWaveResult {
    TextWaveStatus Status = TextWaveStatus::Ok;
    std::vector<std::int32_t> Left, Right;
    std::size_t PairsInFile = 0;
    std::string Message;

    bool Loaded() const { return Status == TextWaveStatus::Ok || Status == TextWaveStatus::Truncated; }
};

TextWaveResult ReadTextWaveform(const String& path);
