// Any bytes as a calibration (.cal) file: refused with a message or read
// into values every control can take.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "settings/CalibrationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".cal");
    const CalibrationLimits limits;
    CalibrationValues v;
    const String refusal = ReadCalibrationValues(path, limits, v);
    if (refusal.empty()) {
        // What a taken file gives must fit what it goes to.
        const bool fits = v.Units >= 0 && v.Units < limits.UnitCount && v.TypeUnits >= -1 &&
                          v.TypeUnits < limits.TypeCount && v.INBoard >= 0 && v.INBoard < limits.BoardCount &&
                          v.Level >= 0 && v.Level <= limits.LevelMax && std::isfinite(v.Volt) &&
                          std::isfinite(v.Lval) && std::isfinite(v.Rval) && std::isfinite(v.Lcal) &&
                          std::isfinite(v.Rcal) && std::isfinite(v.UCcal);
        if (!fits)
            std::abort();
    }
    return 0;
}
