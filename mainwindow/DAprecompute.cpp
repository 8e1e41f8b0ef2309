#include "mainwindow/DAprecompute.h"

#include "engine/Fft.h"
#include "win/GuiThread.h"
#include "win/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

TDAprecompute* PreTaskA = nullptr;
TDAprecompute* PreTaskB = nullptr;

std::shared_ptr<ViewWave::DaTable> BuildSincTable(int n, int frameLength, int factor, int sampleRate,
                                                  const std::function<bool()>& cancelled)
{
    auto table = std::make_shared<ViewWave::DaTable>();
    const std::int32_t d = std::max(0, std::min(frameLength, n));
    const std::int32_t width = 2 * d;
    table->stretch = n;
    table->delayLength = d;
    table->frameLength = frameLength;
    table->factor = factor;
    table->sampleRate = sampleRate;
    const std::int64_t rowCount = std::int64_t(std::max(n, 0)) + d + 1;
    table->cells.reset(memory_budget::NewArray<float>(std::size_t(rowCount) * std::size_t(width)));
    table->delay.reset(memory_budget::NewArray<std::int32_t>(std::size_t(std::max(d, 1))));
    std::fill_n(table->delay.get(), std::max(d, 1), 0);
    table->rows.resize(std::size_t(rowCount));
    for (std::int64_t r = 0; r < rowCount; ++r)
        table->rows[std::size_t(r)] = table->cells.get() + r * width;
    table->rowCount = std::int32_t(rowCount);
    if (width > 0)
        std::fill_n(table->rows[0], width, 0.0f);  // row 0 is never read

    // x = pi fs (tau_r - j / fs), tau_r = (r - 1) / (c fs): the kernel of a
    // point (r - 1) / c sample periods after column 0. The precision of each
    // step is chosen so that tables built anywhere agree to the last bit.
    const extended fs = sampleRate > 0 ? extended(sampleRate) : 1.0L;
    const float piFs = float(std::numbers::pi_v<long double> * fs);
    const double period = 1.0 / double(fs);
    const double rowStep = 1.0 / (double(std::max(factor, 1)) * double(fs));
    extended tau = 0;
    for (std::int64_t r = 1; r < rowCount; ++r) {
        float* row = table->rows[std::size_t(r)];
        for (std::int32_t j = 0; j < width; ++j) {
            const float jt = float(j * period);
            const float x = float((tau - extended(jt)) * extended(piFs));
            row[j] = x == 0.0f ? 1.0f : float(std::sin(double(x)) / double(x));
        }
        tau += rowStep;
        if (cancelled && cancelled())
            return nullptr;
    }
    return table;
}

TDAprecompute::TDAprecompute(bool createSuspended) : TThread(createSuspended) {}

TDAprecompute::~TDAprecompute()
{
    // Execute reads the job and writes the result: stop it before they go.
    TerminateAndWait();
}

void TDAprecompute::SetJob(const Fft* engine, int stretch, int position, int unitStep, int factor,
                           std::uint64_t owner)
{
    job.stretch = stretch;
    job.position = position;
    job.unitStep = unitStep;
    job.factor = factor;
    job.frameLength = engine ? engine->FrameLength : 0;
    job.sampleRate = engine ? engine->SampleRate : 0;
    job.owner = owner;
    // A view that dropped its table and asks again wants this one.
    if (abandonedOwner.load(std::memory_order_relaxed) == owner)
        abandonedOwner.store(0, std::memory_order_relaxed);
    // A result nobody took is stale now.
    result.reset();
    outcome = Outcome::None;
    ready.store(false, std::memory_order_release);
    // The first wake-up starts the thread; a later one either opens the gate
    // of a parked worker or is kept for its next park, so none is lost.
    Resume();
}

TDAprecompute::Outcome TDAprecompute::TakeResult(std::uint64_t owner, std::shared_ptr<ViewWave::DaTable>& table)
{
    if (!Ready() || outcome == Outcome::None || resultOwner != owner)
        return Outcome::None;
    const Outcome taken = outcome;
    table = std::move(result);
    result.reset();
    outcome = Outcome::None;
    return taken;
}

void TDAprecompute::Abandon(std::uint64_t owner)
{
    abandonedOwner.store(owner, std::memory_order_relaxed);
    if (Ready() && resultOwner == owner) {
        result.reset();
        outcome = Outcome::None;
    }
}

void TDAprecompute::Execute()
{
    for (;;) {
        if (Terminated())
            return;
        Build();
        ready.store(true, std::memory_order_release);
        gui::NotifyGuiWaiters();
        // Parks until the next job; a worker asked to stop never parks.
        Suspend();
    }
}

void TDAprecompute::Build()
{
    const Job j = job;
    std::shared_ptr<ViewWave::DaTable> table;
    Outcome o = Outcome::None;
    try {
        table = BuildSincTable(j.stretch, j.frameLength, j.factor, j.sampleRate, [this, owner = j.owner] {
            return Terminated() || abandonedOwner.load(std::memory_order_relaxed) == owner;
        });
        if (table)
            o = Outcome::Table;
    } catch (const std::bad_alloc&) {
        o = Outcome::OutOfMemory;
    }
    result = std::move(table);
    outcome = o;
    resultOwner = j.owner;
}
