// Any bytes as a chart file: the reader refuses or loads them without a
// crash, a hang or undefined behaviour, and a chart it loaded saves again.
#include <QApplication>

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "vcl/Chart.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_input::StartQt<QApplication>(argc, argv);
    RegisterStandardSeries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".tee");
    // One chart for the run, as a viewer loads file after file into its own.
    static TChart* const chart = new TChart(nullptr);
    try {
        LoadChartFromFile(chart, path);
    } catch (const EChartFileError&) {
        return 0;
    }
    SaveChartToFile(chart, path + ".saved", true);
    return 0;
}
