#pragma once
// Values the whole acquisition chain reads: mathematical constants, the
// sample-format values of the chosen bit depth, the sample cursor through
// which a captured buffer is decoded, and the engine's one lock.
#include <cstdint>

#include "vcl/SyncObjs.h"
#include "vcl/SysTypes.h"

class Recorder;

// Extended-precision constants. Sqrt2 is the extended square root of 2 and Pi
// twice the extended arcsine of 1 (both written as the nearest 80-bit values);
// the others are derived from these two, in this order, by the same extended
// operations the program would run at start.
struct ConstantsTable {
    static constexpr extended Sqrt2 = 1.41421356237309504880168872420969807857L;
    static constexpr extended Pi = 3.14159265358979323846264338327950288420L;

    static constexpr extended TwoSqrt2 = 2.0L * Sqrt2;
    static constexpr extended InvTwoSqrt2 = 1.0L / TwoSqrt2;
    static constexpr extended InvSqrt2 = 1.0L / Sqrt2;
    static constexpr extended HalfPi = Pi * 0.5L;
    static constexpr extended QuarterPi = Pi * 0.25L;
    static constexpr extended InvPi = 1.0L / Pi;
    static constexpr extended TwoPi = Pi * 2.0L;
    static constexpr extended InvTwoPi = 1.0L / TwoPi;
    static constexpr extended FourPi = Pi * 4.0L;
    static constexpr extended RadToDeg = 360.0L / TwoPi;
    static constexpr extended InvThreeSixty = 1.0L / 360.0L;
    static constexpr extended DegToRad = TwoPi * InvThreeSixty;
};

// Sample-format values of the current bit depth b (written on the GUI thread
// only, while capture is stopped; the capture thread reads them unlocked).
extern extended MaxSampleValue;      // 2^(b-1) - 1: largest positive sample
extern extended QuantizationLevels;  // 2^b: number of sample levels
extern extended FullScaleRange;      // 2^b - 1: initial full scale of a new engine

// A bit-depth choice: sets QuantizationLevels, MaxSampleValue and
// FullScaleRange for b bits and returns the 0 dB reference 2^b - 1 that the
// main window takes as its full scale.
extended SetSampleFormatBits(int bits);

// One complex spectrum bin: real part, then imaginary part.
struct ComplexBin {
    extended re;
    extended im;
};

// sqrt(re^2 + im^2); 1.0 when the arithmetic faults (a product or the sum
// overflowing, or a part that is not a number).
extended ComplexModulus(const ComplexBin& c);

// Where the sample accessors of a recorder read one captured buffer. Contents
// are undefined until the recorder attaches the cursor to a buffer.
struct SampleCursor {
    std::uint8_t* Data;     // first byte of the current wave buffer
    Recorder* Source;       // decodes that buffer through its accessors
    std::int32_t Index;     // sample index within the buffer
    std::int32_t Count;     // samples in the buffer
};

// The buffer loader's own cursor; only the capture thread touches it.
extern SampleCursor LoaderCursor;

// The engine's single lock: it keeps the capture thread from filtering with,
// or the GUI thread from releasing, an engine's filter state and averaging
// rows at the same time. Created by the main window before anything else it
// builds and freed by its destroy handler; null until then, in which case the
// engine runs unlocked (no capture thread exists yet).
extern TCriticalSection* LockBor;
void CreateLockBor();
void FreeLockBor();

// Holds LockBor (when it exists) for the lifetime of the guard.
class LockBorGuard {
public:
    LockBorGuard() : lock_(LockBor)
    {
        if (lock_)
            lock_->Enter();
    }
    ~LockBorGuard()
    {
        if (lock_)
            lock_->Leave();
    }
    LockBorGuard(const LockBorGuard&) = delete;
    LockBorGuard& operator=(const LockBorGuard&) = delete;

private:
    TCriticalSection* lock_;
};

// Plain constants of the engine unit.
constexpr std::int32_t MaxCompensationPoints = 10000;  // capacity of the compensation arrays
constexpr std::int32_t CaptureRingRows = 5;            // rows of the scope-capture sample rings
constexpr std::int32_t StandardMainWidth = 790;        // main window, standard mode, pixels
constexpr std::int32_t StandardMainHeight = 700;
constexpr extended DbScaleUpper = 400.0L;  // spectrum dB scale: upper constant
constexpr extended DbScaleLower = 300.0L;  // lower constant; upper - lower is a span
