// Two pieces of a block's work side by side: both run once, their results
// are the caller's afterwards, exceptions reach the caller, a pair inside a
// pair runs in place, the side thread computes in the caller's
// floating-point environment, and the two channels' transforms give the
// bits they give one after the other.
#include "engine/WorkPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Fft.h"

namespace {

// Restores the side thread's switch after each test.
class WorkPair : public ::testing::Test {
protected:
    void TearDown() override { work_pair::SetParallel(saved_); }

private:
    bool saved_ = work_pair::Parallel();
};

TEST_F(WorkPair, BothPiecesRunOnceAndTheirResultsAreTheCallers)
{
    for (const bool parallel : {true, false}) {
        work_pair::SetParallel(parallel);
        for (int round = 0; round < 50; ++round) {
            // Plain (not atomic) data: the pair's return must order the
            // side thread's writes before these reads.
            std::vector<int> first(1000, 0), second(1000, 0);
            int firstRuns = 0, secondRuns = 0;
            work_pair::Run(
                [&] {
                    ++firstRuns;
                    for (int i = 0; i < 1000; ++i)
                        first[std::size_t(i)] = i + round;
                },
                [&] {
                    ++secondRuns;
                    for (int i = 0; i < 1000; ++i)
                        second[std::size_t(i)] = 2 * i + round;
                });
            ASSERT_EQ(firstRuns, 1) << parallel;
            ASSERT_EQ(secondRuns, 1) << parallel;
            for (int i = 0; i < 1000; ++i) {
                ASSERT_EQ(first[std::size_t(i)], i + round);
                ASSERT_EQ(second[std::size_t(i)], 2 * i + round);
            }
        }
    }
}

TEST_F(WorkPair, AnExceptionReachesTheCallerOnceBothPiecesHaveRun)
{
    struct Case {
        bool parallel, firstThrows, secondThrows;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, false, "first"},  {true, false, true, "second"},  {true, true, true, "first"},
        {false, true, false, "first"}, {false, false, true, "second"}, {false, true, true, "first"},
    };
    for (const Case& c : cases) {
        work_pair::SetParallel(c.parallel);
        bool firstRan = false, secondRan = false;
        std::string caught;
        try {
            work_pair::Run(
                [&] {
                    firstRan = true;
                    if (c.firstThrows)
                        throw std::runtime_error("first");
                },
                [&] {
                    secondRan = true;
                    if (c.secondThrows)
                        throw std::runtime_error("second");
                });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        EXPECT_EQ(caught, c.expected) << c.parallel << c.firstThrows << c.secondThrows;
        EXPECT_TRUE(firstRan);
        EXPECT_TRUE(secondRan);
    }
    // The side thread still serves pairs afterwards.
    work_pair::SetParallel(true);
    int runs = 0;
    work_pair::Run([&] { ++runs; }, [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST_F(WorkPair, APairInsideAPairRunsOnTheCallersThreadInOrder)
{
    work_pair::SetParallel(true);
    std::vector<int> order;
    std::thread::id innerFirst, innerSecond;
    const std::thread::id caller = std::this_thread::get_id();
    work_pair::Run(
        [&] {
            work_pair::Run(
                [&] {
                    innerFirst = std::this_thread::get_id();
                    order.push_back(1);
                },
                [&] {
                    innerSecond = std::this_thread::get_id();
                    order.push_back(2);
                });
        },
        [] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(innerFirst, caller);
    EXPECT_EQ(innerSecond, caller);
}

// The bits of a value, for comparisons that a NaN or a signed zero cannot
// fool.
template <class T>
std::vector<unsigned char> Bits(const T* values, std::size_t count, std::size_t stride = sizeof(T))
{
    // An extended value has 10 significant bytes; the rest is padding.
    constexpr std::size_t size = sizeof(T) == sizeof(long double) ? 10 : sizeof(T);
    std::vector<unsigned char> bits(count * size);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(bits.data() + i * size, reinterpret_cast<const unsigned char*>(values) + i * stride, size);
    return bits;
}

TEST_F(WorkPair, TheSideThreadComputesInTheCallersFloatingPointEnvironment)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "no side thread on one processor";
    work_pair::SetParallel(true);
    // 1/5 to nearest rounds up in both formats, so rounding down differs.
    volatile long double one = 1, five = 5;
    volatile double oneD = 1, fiveD = 5;
    ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
    const long double expected = one / five;
    const double expectedD = oneD / fiveD;
    // The first piece holds on until the second has begun, so the side
    // thread, not the caller, runs it.
    std::mutex m;
    std::condition_variable begun;
    bool started = false;
    long double value = 0;
    double valueD = 0;
    std::thread::id ranOn;
    work_pair::Run(
        [&] {
            std::unique_lock<std::mutex> lock(m);
            begun.wait_for(lock, std::chrono::seconds(30), [&] { return started; });
        },
        [&] {
            {
                std::lock_guard<std::mutex> lock(m);
                started = true;
            }
            begun.notify_one();
            ranOn = std::this_thread::get_id();
            value = one / five;
            valueD = oneD / fiveD;
        });
    std::fesetround(FE_TONEAREST);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // Rounded down, not to nearest: the environment went with the piece.
    EXPECT_EQ(Bits(&value, 1), Bits(&expected, 1));
    EXPECT_EQ(Bits(&valueD, 1), Bits(&expectedD, 1));
    const long double nearest = one / five;
    const double nearestD = oneD / fiveD;
    EXPECT_NE(Bits(&value, 1), Bits(&nearest, 1));
    EXPECT_NE(Bits(&valueD, 1), Bits(&nearestD, 1));
}

TEST_F(WorkPair, TwoChannelsTransformedSideBySideGiveTheBitsOfOneAfterTheOther)
{
    constexpr std::int32_t n = 65536, rate = 192000, averages = 3;
    // Two pairs of engines with the same inputs: one transformed side by
    // side, the other one after the other; several blocks fill the ring.
    Fft a1(n, rate, n, 1, averages, 0, 0.0f, 0.0f, nullptr), b1(n, rate, n, 1, averages, 0, 0.0f, 0.0f, nullptr);
    Fft a2(n, rate, n, 1, averages, 0, 0.0f, 0.0f, nullptr), b2(n, rate, n, 1, averages, 0, 0.0f, 0.0f, nullptr);
    for (int block = 0; block < averages + 2; ++block) {
        for (std::int32_t i = 0; i < n; ++i) {
            const extended t = extended(i + block * n) / rate;
            const extended left = 12000 * std::sin(6.283185307179586L * 1000 * t) + (i % 7) - 3;
            const extended right = 8000 * std::sin(6.283185307179586L * 2500 * t) + (i % 5) * 0.25L;
            a1.PutWindowedSample(left, i);
            a2.PutWindowedSample(left, i);
            b1.PutWindowedSample(right, i);
            b2.PutWindowedSample(right, i);
        }
        work_pair::SetParallel(true);
        work_pair::Run([&] { a1.Transform(false, false); }, [&] { b1.Transform(false, false); });
        work_pair::SetParallel(false);
        a2.Transform(false, false);
        b2.Transform(false, false);
        const auto cells = std::size_t(a1.RowLength());
        ASSERT_EQ(Bits(a1.AverageSum, cells), Bits(a2.AverageSum, cells)) << block;
        ASSERT_EQ(Bits(b1.AverageSum, cells), Bits(b2.AverageSum, cells)) << block;
        ASSERT_EQ(Bits(&a1.Spectrum[0].re, 2 * std::size_t(n), sizeof(extended)),
                  Bits(&a2.Spectrum[0].re, 2 * std::size_t(n), sizeof(extended)))
            << block;
        ASSERT_EQ(Bits(&b1.Spectrum[0].re, 2 * std::size_t(n), sizeof(extended)),
                  Bits(&b2.Spectrum[0].re, 2 * std::size_t(n), sizeof(extended)))
            << block;
    }
}

}  // namespace
