// Any bytes as the curve viewer's text data: finite pairs, at most the
// curve's capacity, or a reason; and the marker look-up of chart files.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "viewers/ViewerFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".txt");
    std::vector<double> x, y;
    const String reason = ReadCurveText(path, 1000, x, y);
    if (x.size() != y.size() || x.size() > 1000 || reason.empty() == x.empty())
        std::abort();
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            std::abort();
    const int kind = ViewerMarkerKind(path);
    if (kind < 0 || kind > 4)
        std::abort();
    return 0;
}
