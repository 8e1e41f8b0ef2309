#pragma once
// What several benchmarks share: a block of a noisy sine transformed by an
// engine, and a run of the registered benchmarks beside the real main window.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "vcl/Forms.h"
#include "win/Dialogs.h"

// Answers every box with its default button and counts them: a benchmark
// that raised a box measured something else.
class CountingResponder : public DialogResponder {
public:
    DialogAnswer Respond(const DialogRequest& request) override
    {
        ++boxes;
        DialogAnswer answer;
        answer.button = MessageBoxDefaultButton(request.type);
        return answer;
    }
    int boxes = 0;
};

// A sine of 10000 units at hz with +-100 units of noise from seed, through
// the engine's window, then transformed.
inline void LoadNoisySine(Fft& e, double hz, unsigned seed)
{
    unsigned noise = seed;
    for (int i = 0; i < e.FftSize; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double v =
            10000.0 * std::sin(2 * 3.14159265358979 * hz * i / e.SampleRate) + int((noise >> 16) % 201) - 100;
        e.PutWindowedSample(v, i);
    }
    e.Transform(false, false);
}

// The live spectrum of the frame benchmarks on a view `width` pixels wide:
// "A and B", fit screen on a logarithmic axis from 20 Hz to half the rate,
// 12 dB steps at 2 pixels a dB, the drawing's every point joined.
inline void UseLogSpectrumAB(ViewWave& v, int width, int rate)
{
    v.view.xAxisMode = 1;
    v.view.lowHz = 20;
    v.view.highHz = rate / 2;
    v.view.logX = true;
    v.view.pointsPerPixel = 0;
    v.SetSpectrumWidth(width, 20, rate / 2);
    v.SetDbStep(12);
    v.SetDbPixelScale(2.0);
    v.SetDbTop(12.0);
    v.SetDbDivisionCount(16);
    v.SetChannelMode(2);
}

// Runs the benchmarks headless (offscreen), without a main window; returns
// the exit status.
inline int RunHeadless(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Runs the benchmarks with the main window built from a configuration of the
// program's defaults in a folder of its own (offscreen unless a platform is
// chosen); returns the exit status.
inline int RunWithMainWindow(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    char name[] = "/tmp/korvelle-bench-XXXXXX";
    if (!::mkdtemp(name))
        return 1;
    const std::filesystem::path folder = name;
    SetDefaultConfigurationPath((folder / "korvelle.INI").string());
    Application->CreateForm(Form1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete Form1;
    SetDefaultConfigurationPath("");
    std::filesystem::remove_all(folder);
    return 0;
}
