#pragma once
// The two sin(x)/x table workers of the full D/A display, one per channel.
//
// A table runs to millions of sine evaluations, so each channel's worker
// builds it in the background while the scope keeps drawing plain traces.
// The worker owns the table it builds: the job carries plain numbers (no
// engine or view pointers), and the finished table is handed to the view
// that asked for it once the worker is ready again. A view that goes away
// abandons its job; a table built for it is never handed to anyone else.
// Nothing here shows a box: an out-of-memory build is reported to the view,
// which tells the user on the GUI thread.
#include "mainwindow/ViewWave.h"
#include "vcl/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Fft;

// One channel's sin(x)/x table for a stretch of n points at c pixels per
// sample: rows 0 .. n + D of 2D single-precision values (row 0 unused), and
// a delay line of D samples, D = min(frame length, n).
struct ViewWave::DaTable {
    std::int32_t stretch = 0;      // n
    std::int32_t delayLength = 0;  // D
    std::int32_t rowCount = 0;     // n + D + 1
    std::int32_t frameLength = 0;
    std::int32_t factor = 0;       // c
    std::int32_t sampleRate = 0;
    std::unique_ptr<float[]> cells;  // rowCount rows of 2D values, one block
    std::vector<float*> rows;        // row r starts at cells + r * 2D
    std::unique_ptr<std::int32_t[]> delay;
};

// Builds the table for a stretch of n points, a block of frameLength samples,
// widening factor c and rate fs. `cancelled` is asked after every row; a
// cancelled build returns null. Throws std::bad_alloc when the table does
// not fit the memory budget.
std::shared_ptr<ViewWave::DaTable> BuildSincTable(int n, int frameLength, int factor, int sampleRate,
                                                  const std::function<bool()>& cancelled = {});

class TDAprecompute : public TThread {
public:
    explicit TDAprecompute(bool createSuspended);
    ~TDAprecompute() override;

    // What a finished job left for its view.
    enum class Outcome { None, Table, OutOfMemory };

    // GUI thread, while Ready(): stores the job (the engine's rate and frame
    // length are copied now), clears the ready flag and wakes the worker.
    // The unit step is accepted for the callers and not used.
    void SetJob(const Fft* engine, int stretch, int position, int unitStep, int factor, std::uint64_t owner);
    // True while the worker is idle and its last result, if any, is complete.
    bool Ready() const { return ready.load(std::memory_order_acquire); }
    // GUI thread: hands over the finished result of owner's job, once.
    Outcome TakeResult(std::uint64_t owner, std::shared_ptr<ViewWave::DaTable>& table);
    // GUI thread: owner no longer wants its table; a running build for it
    // stops at its next row, and a finished one is dropped.
    void Abandon(std::uint64_t owner);

protected:
    void Execute() override;

private:
    void Build();

    // The job, written by the GUI thread only while the worker is ready.
    struct Job {
        std::int32_t stretch = 0;
        std::int32_t position = 0;
        std::int32_t unitStep = 1;
        std::int32_t factor = 1;
        std::int32_t frameLength = 0;
        std::int32_t sampleRate = 0;
        std::uint64_t owner = 0;
    } job;
    // The result, written by the worker before it sets `ready`.
    std::shared_ptr<ViewWave::DaTable> result;
    Outcome outcome = Outcome::None;
    std::uint64_t resultOwner = 0;

    std::atomic<bool> ready{true};
    std::atomic<std::uint64_t> abandonedOwner{0};
};

extern TDAprecompute* PreTaskA;
extern TDAprecompute* PreTaskB;
