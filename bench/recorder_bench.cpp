// Accessor throughput of a stereo 16-bit reader over one 65536-frame buffer,
// without delay and with the longest delay the buffer allows: the cost per
// sample must not grow with the delay.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/RecorderStereo.h"

namespace {

constexpr int kPoints = 65536;

void BM_StereoLeftRight(benchmark::State& state)
{
    RecorderS16 reader(kPoints, 48000, 2, 16, 1);
    reader.DelayLeft = static_cast<std::int32_t>(state.range(0));
    reader.DelayRight = static_cast<std::int32_t>(state.range(0));
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kPoints) * 4);
    for (int i = 0; i < 2 * kPoints; ++i) {
        const auto v = static_cast<std::int16_t>(i * 37);
        std::memcpy(&buffer[2 * static_cast<std::size_t>(i)], &v, 2);
    }
    Recorder* source = &reader;  // called through the virtual slots, as the loader does
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i = 0; i < kPoints; ++i) {
            sum += source->LeftSample(buffer.data(), i);
            sum += source->RightSample(buffer.data(), i);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_StereoLeftRight)->Arg(0)->Arg(kPoints - 1);

}  // namespace
