// The process's own vfprintf and __fprintf_chk hold back exactly the sound
// libraries' known lines on stderr and pass everything else on unchanged,
// whatever the stream, from any thread.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "StderrCapture.h"
#include "audio/QuietSoundLibraries.h"

// Prints sample lines through vfprintf and __fprintf_chk and compares two results: the text that
// reaches the stream and the growth of a counter of held-back lines. The first test goes through a
// table of cases one at a time, reading the output back from a stderr capture or a temporary file.
// The second has four threads print ordinary lines to a shared file and noise to stderr, then
// checks both totals. Each test switches the filter on first and takes the counter's value before
// printing, because only the difference counts.
extern "C" int __fprintf_chk(std::FILE* stream, int flag, const char* format, ...);

namespace {

// Prints through vfprintf, as PortAudio's debug print does.
void PrintV(std::FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
}

struct Case {
    const char* what;
    bool toStderr;
    bool fortified;  // through __fprintf_chk, as the ALSA JACK plug-in prints
    const char* format;
    // An empty string also means the line must add one to the held-back counter; other text means
    // it must add nothing.
    const char* expected;  // what reaches the stream
};

TEST(QuietSoundLibraries, HoldsBackTheKnownLinesOnStderrAndPassesEverythingElse) {
    audio::HoldBackSoundLibraryNoise();
    const Case cases[] = {
        {"PortAudio's check line", true, false,
         "Expression 'alsa_snd_pcm_poll_descriptors_revents( pcm, pfds, nfds, &revents )' failed in "
         "'src/hostapi/alsa/pa_linux_alsa.c', line: 3665\n",
         ""},
        {"the same to another stream", false, false,
         "Expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1\n",
         "Expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1\n"},
        {"a line that only starts the same way", true, false, "Expression 'x' is fine\n", "Expression 'x' is fine\n"},
        {"an ordinary line with a conversion", true, false, "%s", "value %d\n"},
        {"the JACK plug-in's warning", true, true,
         "%s: WARNING: JACK client name '%s' truncated to %d characters, might not be unique\n", ""},
        {"an ordinary fortified line", true, true, "%s", "value %d\n"},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = audio::HeldBackSoundLibraryLines();
        std::string got;
        // With the format "%s" the text "value %d\n" is the argument, so its %d must come out
        // literally; a filter that formatted the text a second time would change it.
        const bool plain = std::string(c.format) == "%s";
        if (c.toStderr) {
            StderrCapture capture;
            // The JACK warning uses all three arguments; for "%s" the last two are surplus, which
            // printf-style calls ignore.
            if (c.fortified)
                __fprintf_chk(stderr, 1, c.format, plain ? "value %d\n" : "snd_pcm_jack_open", "name", 31);
            else if (plain)
                PrintV(stderr, c.format, "value %d\n");
            else
                PrintV(stderr, c.format);
            got = capture.Finish();
        } else {
            std::FILE* file = std::tmpfile();
            PrintV(file, c.format);
            // A stream just written to has to be repositioned before it can be read.
            std::rewind(file);
            char buffer[512] = {};
            got.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, file));
            std::fclose(file);
        }
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(audio::HeldBackSoundLibraryLines() - before, *c.expected == '\0' ? 1u : 0u) << c.what;
    }
}

TEST(QuietSoundLibraries, ManyThreadsPrintingAtOnceLoseNothingOfTheirOwn) {
    audio::HoldBackSoundLibraryNoise();
    const std::uint64_t before = audio::HeldBackSoundLibraryLines();
    std::FILE* file = std::tmpfile();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([file, t] {
            for (int i = 0; i < 1000; ++i) {
                PrintV(file, "%d\n", t);
                PrintV(stderr, "Expression 'y' failed in 'src/os/unix/pa_unix_util.c', line: 2\n");
            }
        });
    }
    // All writers must have finished before the shared file is rewound and read.
    for (auto& th : threads) th.join();
    std::rewind(file);
    int counts[4] = {}, v = 0;
    while (std::fscanf(file, "%d", &v) == 1) ++counts[v];
    std::fclose(file);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(counts[t], 1000) << t;
    // Four threads with 1000 noise lines each make 4000, so a lost counter update would show here.
    EXPECT_EQ(audio::HeldBackSoundLibraryLines() - before, 4000u);
}

}  // namespace
