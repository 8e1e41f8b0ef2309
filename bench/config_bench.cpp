// Loading and saving a configuration file of a million lines (every key of
// the program plus a million lines of a section nobody reads, about 11 MB):
// the reader alone over every key, the program's full read with the
// handlers it runs, and the program's save. Reported per million lines of
// file as "budget_fraction" of one second: the goal is well under 1 (the
// window must not freeze at start or exit).
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mainwindow/Scope.h"
#include "settings/ConfigFile.h"
#include "settings/Settings.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "win/Dialogs.h"

namespace {

class DefaultAnswers : public DialogResponder {
public:
    DialogAnswer Respond(const DialogRequest& request) override
    {
        DialogAnswer answer;
        answer.button = MessageBoxDefaultButton(request.type);
        return answer;
    }
};

constexpr int JunkLines = 1000000;

std::filesystem::path Folder;
std::string BigFile;
double MillionsOfLines = 1;

// The program's own save, then the extra section appended.
void MakeBigFile()
{
    BigFile = (Folder / "big.INI").string();
    SaveConfiguration(BigFile);
    int lines = 0;
    {
        std::ifstream in(BigFile);
        std::string line;
        while (std::getline(in, line))
            ++lines;
    }
    std::ofstream out(BigFile, std::ios::app | std::ios::binary);
    out << "[Notes]\n";
    for (int i = 0; i < JunkLines; ++i)
        out << 'k' << i << "=1\n";
    MillionsOfLines = double(lines + 1 + JunkLines) / 1e6;
}

void Report(benchmark::State& state)
{
    // Seconds per iteration per million lines, as a share of one second.
    state.counters["budget_fraction"] = benchmark::Counter(
        1.0 / MillionsOfLines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lines"] = MillionsOfLines * 1e6;
}

void ReaderEveryKey(benchmark::State& state)
{
    for (auto _ : state) {
        TIniFile ini(BigFile);
        int found = 0;
        for (const TConfigKey& k : ConfigKeys)
            found += ini.ValueExists(k.Section, k.Key) ? 1 : 0;
        if (found != ConfigKeyCount)
            state.SkipWithError("a key of the saved file was not found");
    }
    Report(state);
}

void ProgramFullRead(benchmark::State& state)
{
    for (auto _ : state)
        Form1->LoadConfiguration(BigFile);
    Report(state);
}

void ProgramSave(benchmark::State& state)
{
    const std::string copy = (Folder / "saved.INI").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(BigFile, copy, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        SaveConfiguration(copy);
    }
    Report(state);
}

BENCHMARK(ReaderEveryKey)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramFullRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDialogResponder(std::make_shared<DefaultAnswers>());
    char name[] = "/tmp/korvelle-bench-XXXXXX";
    if (!::mkdtemp(name))
        return 1;
    Folder = name;
    SetDefaultConfigurationPath((Folder / "korvelle.INI").string());
    Application->CreateForm(Form1);
    MakeBigFile();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete Form1;
    SetDefaultConfigurationPath("");
    std::filesystem::remove_all(Folder);
    SetDialogResponder(nullptr);
    return 0;
}
