// Any bytes as a text waveform: pairs of whole numbers, at most one second
// of them, or a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "generator/TextWaveform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TextWaveResult r = ReadTextWaveform(fuzz_input::Write(data, size, ".txt"));
    if (r.Left.size() != r.Right.size() || r.Left.size() > TextWaveformMaxPairs)
        std::abort();
    if (r.Loaded() == r.Left.empty() || (!r.Loaded() && r.Message.empty()))
        std::abort();
    return 0;
}
