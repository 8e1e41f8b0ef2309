#include "engine/Global_var.h"

#include <cmath>

extended MaxSampleValue = 32767.0L;
extended QuantizationLevels = 65536.0L;
// Until the first bit-depth choice a new engine starts from 65536, not 65535.
extended FullScaleRange = 65536.0L;

SampleCursor LoaderCursor{};

TCriticalSection* LockBor = nullptr;

extended SetSampleFormatBits(int bits)
{
    const extended levels = std::ldexp(1.0L, bits);
    QuantizationLevels = levels;
    const extended zeroDbReference = levels - 1.0L;
    MaxSampleValue = levels * 0.5L - 1.0L;
    FullScaleRange = zeroDbReference;
    return zeroDbReference;
}

extended ComplexModulus(const ComplexBin& c)
{
    // The arithmetic raises no exception here; a fault shows as an infinite
    // or undefined result instead, and reads as 1.0.
    const extended p = c.re * c.re + c.im * c.im;
    if (!std::isfinite(p))
        return 1.0L;
    return std::sqrt(p);
}

void CreateLockBor()
{
    if (!LockBor)
        LockBor = new TCriticalSection;
}

void FreeLockBor()
{
    delete LockBor;
    LockBor = nullptr;
}
