// The size of an output underflow that the device reports: the frames its
// time of the next period jumped by, or the period where it gives no times.
#include <gtest/gtest.h>

#include <cstddef>

#include "audio/PortAudioBackend.h"

namespace {

TEST(AudioUnderflowSize, TheJumpOfTheDevicesTimeInFramesOrThePeriodWithoutTimes) {
    struct Case {
        const char* name;
        double previousDac;
        unsigned long previousFrames;
        double dac;
        unsigned rate;
        unsigned long period;
        std::size_t frames;
    };
    // 10 s plus whole multiples of 1/64000 s, exact in binary.
    const Case cases[] = {
        {"periods back to back", 10.0, 1024, 10.0 + 1024 / 64000.0, 64000, 512, 0},
        {"ten milliseconds of silence", 10.0, 1024, 10.0 + (1024 + 640) / 64000.0, 64000, 512, 640},
        {"a whole second", 10.0, 1024, 10.0 + (1024 + 64000) / 64000.0, 64000, 512, 64000},
        {"one frame", 10.0, 1024, 10.0 + 1025 / 64000.0, 64000, 512, 1},
        {"a third of a frame of jitter", 10.0, 1024, 10.0 + (1024 + 1 / 3.0) / 64000.0, 64000, 512, 0},
        {"a period of another length after it", 10.0, 256, 10.0 + (256 + 100) / 64000.0, 64000, 4096, 100},
        {"no time from the device", 0.0, 1024, 0.0, 64000, 512, 512},
        {"no time for this period", 10.0, 1024, 0.0, 64000, 512, 512},
        {"the first period", 0.0, 0, 10.0, 64000, 512, 512},
        {"time went back", 10.0, 1024, 9.5, 64000, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audio::UnderflowFrames(c.previousDac, c.previousFrames, c.dac, c.rate, c.period), c.frames);
    }
}

}  // namespace
