// Output-done notices reach the owning window on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/VirtualLoopback.h"
#include "win/GuiThread.h"
#include "win/MMSystem.h"
#include "win/WindowMessages.h"

namespace {

struct Notice {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool onGuiThread;
};

// Pumps the GUI thread's events until done(), a minute at most (a guard).
template <typename Done>
bool PumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(AudioNotices, DoneNoticesArriveInOrderOnTheGuiThreadAndStopAfterUnregistering) {
    ASSERT_TRUE(gui::IsGuiThread());
    audio::VirtualLoopback::Instance().UseManualClock();
    int window = 0;  // stands for the generator window
    const HWND hwnd = &window;
    std::vector<Notice> notices;
    RegisterWindowMessageHandler(hwnd, [&notices](UINT msg, WPARAM w, LPARAM l) {
        notices.push_back(Notice{msg, w, l, gui::IsGuiThread()});
    });

    const audio::PcmFormat f{2, 48000, 16, 16};
    const WAVEFORMATEX w = audio::MakeWaveFormat(f);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, 0, &w, reinterpret_cast<DWORD_PTR>(hwnd), 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC),
              MMSYSERR_NOERROR);
    std::vector<char> data(2 * 100 * 4);
    WAVEHDR headers[2] = {};
    for (int i = 0; i < 2; ++i) {
        headers[i].lpData = data.data() + i * 400;
        headers[i].dwBufferLength = 400;
        ASSERT_EQ(waveOutPrepareHeader(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // The device finishes the buffers on a thread of its own.
    std::thread device([] { audio::VirtualLoopback::Instance().AdvanceFrames(300, 48000); });
    device.join();
    ASSERT_TRUE(PumpUntil([&] { return notices.size() >= 3; }));

    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].msg, MM_WOM_OPEN);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(notices[1 + i].msg, MM_WOM_DONE);
        EXPECT_EQ(notices[1 + i].wParam, reinterpret_cast<WPARAM>(out));
        EXPECT_EQ(notices[1 + i].lParam, reinterpret_cast<LPARAM>(&headers[i]));
    }
    for (const Notice& n : notices) EXPECT_TRUE(n.onGuiThread);

    // A window that has gone gets nothing more.
    UnregisterWindowMessageHandler(hwnd);
    ASSERT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    bool marker = false;
    gui::Post([&marker] { marker = true; });  // queued after the close notice
    ASSERT_TRUE(PumpUntil([&] { return marker; }));
    EXPECT_EQ(notices.size(), 3u);
}

TEST(AudioNotices, PostToNullWindowFails) {
    EXPECT_EQ(PostMessageW(nullptr, MM_WOM_DONE, 0, 0), FALSE);
}

}  // namespace
