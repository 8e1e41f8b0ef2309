// The main window's full-scale reference, and the per-block sample
// statistics and level readouts of its two channel slots.
#include <cmath>

#include "engine/Fft.h"
#include "instruments/TaskAUC.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

void TForm1::SetFullScale(extended fullScale, extended dbOffset)
{
    ZeroDbReference = fullScale;
    InvZeroDbReference = fullScale == 0 ? 1.0L : 1.0L / fullScale;
    if (Setting)
        Setting->Edit2->SetText(FloatToStrF(fullScale, ffFixed, 15, 3));
    const extended g = fullScale == 0 ? 1.0L : fullScale;
    for (Fft* engine : {EngineA, EngineB})
        if (engine)
            engine->SetFullScale(g, dbOffset);
    MaxSampleInt = TruncSat<std::int32_t>(MaxSampleValue);
    // A level bar holds an int: at 32 bits the range saturates instead of
    // wrapping to 0.
    const int levels = TruncSat<int>(QuantizationLevels);
    ProgressBar1->SetMax(levels);
    THDLevelSignal->SetMax(levels);
    ProgressBar2->SetMax(levels);
    if (WScope) {
        WScope->ProgressBar1->SetMax(levels);
        WScope->ProgressBar2->SetMax(levels);
    }
}

void TForm1::SamplePass(Fft* slotA, Fft* slotB, std::int32_t levelA, std::int32_t levelB, std::int32_t& indexA,
                        std::int32_t& indexB)
{
    // The ring row is bounded by the rows that exist, whatever the stored
    // pre-trigger count says.
    const bool recording = PreTriggerRecording && CaptureRingA && CaptureRingB && CaptureRingPoints >= BufferPoints;
    if (recording) {
        const std::int32_t rows = std::min<std::int32_t>(std::max<std::int32_t>(PreTriggerBuffers, 1), CaptureRingRows);
        CaptureRingPosition += 1;
        if (CaptureRingPosition > rows - 1)
            CaptureRingPosition = 0;
    }
    std::int32_t* rowA = recording ? CaptureRingA[CaptureRingPosition] : nullptr;
    std::int32_t* rowB = recording ? CaptureRingB[CaptureRingPosition] : nullptr;

    // Only the first slot of the pass feeds the scope's uncertainty window,
    // and only in the units it knows.
    extended unitFactor = 0;
    bool feedScope = false;
    if (ScopeUncertaintyTask) {
        if (ScopeUnitText == "%fs") {
            unitFactor = PercentPerUnit;
            feedScope = true;
        } else if (ScopeUnitText == "V") {
            unitFactor = VoltsPerUnit;
            feedScope = true;
        }
    }

    const std::int32_t n = BufferPoints;
    struct Slot {
        const std::int32_t* block;
        extended* highest;
        extended* lowest;
        extended* sum;
        extended* squares;
        extended* count;
        std::int32_t level;
        std::int32_t* index;
        std::int32_t* row;
    };
    Slot runs[2];
    int used = 0;
    if (slotA && slotA->IntBlock)
        runs[used++] = {slotA->IntBlock, &HighestA, &LowestA, &StatisticsSumA, &StatisticsSquaresA,
                         &StatisticsCountA, levelA, &indexA, rowA};
    if (slotB && slotB->IntBlock)
        runs[used++] = {slotB->IntBlock, &HighestB, &LowestB, &StatisticsSumB, &StatisticsSquaresB,
                         &StatisticsCountB, levelB, &indexB, rowB};
    for (int k = 0; k < used; ++k) {
        // Each slot walks its block alone: the order within one i does not
        // change any result, and the sums stay in registers.
        Slot& s = runs[k];
        extended highest = *s.highest, lowest = *s.lowest;
        extended sum = 0, squares = 0;
        std::int32_t index = *s.index;
        const bool feed = feedScope && k == 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t v = s.block[i];
            const extended x = v;
            if (feed)
                ScopeUncertaintyTask->AddValue(extended(v) * unitFactor);
            if (x > highest)
                highest = x;
            if (x < lowest)
                lowest = x;
            if (index == -1 && v >= s.level)
                index = i;
            if (s.row)
                s.row[i] = v;
            squares += x * x;
            sum += x;
        }
        *s.highest = highest;
        *s.lowest = lowest;
        *s.sum += sum;
        *s.squares += squares;
        *s.count += n;
        *s.index = index;
    }
}

void TForm1::LevelStep()
{
    auto levelText = [](extended p, const Fft* engine) -> String {
        if (p > 0)
            return FloatToStrF(20.0L * std::log10(p) - (engine ? engine->ReferenceDb : 0.0L), ffFixed, 18, 2) + "dB";
        return "-inf dB";
    };
    const extended pA = std::fabs(HighestA - LowestA);
    const extended pB = std::fabs(HighestB - LowestB);
    TProgressBar* barA = SlotLevelBar(0);
    TProgressBar* barB = SlotLevelBar(1);
    if (ReadoutsDue) {
        CUL->SetCaption(levelText(pA, EngineA));
        CUR->SetCaption(levelText(pB, EngineB));
        barA->SetHint(CUL->Caption());
        barB->SetHint(CUR->Caption());
        barA->SetPosition(TruncSat<int>(pA));
        barB->SetPosition(TruncSat<int>(pB));
    } else {
        // The pass reads the level from the bar at every block (the counter,
        // the THD readout): the bar takes it, and paints it when due.
        barA->HoldPosition(TruncSat<int>(pA));
        barB->HoldPosition(TruncSat<int>(pB));
    }

    HighestIntA = TruncSat<std::int32_t>(HighestA);
    HighestIntB = TruncSat<std::int32_t>(HighestB);
    LowestIntA = TruncSat<std::int32_t>(LowestA);
    LowestIntB = TruncSat<std::int32_t>(LowestB);

    if (Setting && Setting->Timer1->Enabled()) {
        CalHighestSumA += HighestA;
        CalHighestSumB += HighestB;
        CalLowestSumA += LowestA;
        CalLowestSumB += LowestB;
        if (StatisticsCountB != 0)
            CalRmsSumB += std::sqrt(StatisticsSquaresB / StatisticsCountB);
        if (StatisticsCountA != 0)
            CalRmsSumA += std::sqrt(StatisticsSquaresA / StatisticsCountA);
        if (StatisticsCountA != 0)
            CalMeanSumA += StatisticsSumA / StatisticsCountA;
        if (StatisticsCountB != 0)
            CalMeanSumB += StatisticsSumB / StatisticsCountB;
        CalBlockCount += 1;
    }

    if (!InfiniteL->Checked())
        HighestA = LowestA = 0;
    if (!InfiniteR->Checked())
        HighestB = LowestB = 0;
}
