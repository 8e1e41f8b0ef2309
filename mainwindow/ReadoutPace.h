#pragma once
// The pace of the per-block readouts: the readings are taken at every block,
// but the widgets that show them are set at most once per interval. Time is
// the signal's own (the blocks' duration added up), not the wall clock: what
// is shown depends only on the blocks that arrived, and a test that drives
// the virtual loopback's clock drives this one too.

class ReadoutPace {
public:
    static constexpr double DefaultIntervalMs = 100.0;  // about ten times a second

    explicit ReadoutPace(double intervalMs = DefaultIntervalMs) : interval_(intervalMs) {}

    // The next moment is shown, whatever its time (a new capture starts).
    void Restart() { shown_ = false; }

    // Whether the readouts of the moment `nowMs` are shown; a shown moment
    // starts the next interval.
    bool Due(double nowMs)
    {
        if (shown_ && nowMs - last_ < interval_)
            return false;
        shown_ = true;
        last_ = nowMs;
        return true;
    }

private:
    double interval_;
    double last_ = 0;
    bool shown_ = false;
};
