// Any bytes as a compensation (.cmp) file: a curve of strictly increasing
// finite frequencies, or a reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "settings/CompensationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".cmp");
    const CompensationCurve curve = ReadCompensationCurve(path);
    // Exactly one of the two must be filled: points without an error, or an error without points.
    // Both empty or both filled compares equal and aborts.
    if (curve.Points.empty() == curve.Error.empty())
        std::abort();
    if (curve.Points.size() > std::size_t(MaxCompensationFilePoints))
        std::abort();
    for (std::size_t i = 0; i < curve.Points.size(); ++i) {
        const CompensationPoint& p = curve.Points[i];
        // A repeat such as 100, 100 aborts just as 100, 90 does; the first point has no
        // predecessor and need only lie above 0.
        if (!std::isfinite(double(p.Frequency)) || !std::isfinite(double(p.Level)) || !(p.Frequency > 0) ||
            (i > 0 && !(p.Frequency > curve.Points[i - 1].Frequency)))
            std::abort();
    }
    (void)CompensationNotesText(curve, path);
    return 0;
}
