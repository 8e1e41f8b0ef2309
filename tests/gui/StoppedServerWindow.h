#pragma once
// The real main window of a program whose PulseAudio server of its own is
// stopped (SIGSTOP) from the start of the test until it resumes it or ends;
// or, made with `stoppedFromStart` false, runs until the test stops it.
#include "gui/GuiFixture.h"
#include "platform/SoundServer.h"

class StoppedServerWindow : public GuiFixture {
protected:
    explicit StoppedServerWindow(bool stoppedFromStart = true) : stoppedFromStart_(stoppedFromStart) {}

    void SetUp() override
    {
        GuiFixture::SetUp();
        if (const std::string why = server_.Start(stoppedFromStart_); !why.empty())
            GTEST_SKIP() << why;
    }

    void TearDown() override
    {
        server_.Resume();
        if (Form1 && Form1->Capturing)
            Form1->StopCapture(false);
        GuiFixture::TearDown();
    }

    soundserver::StoppedServer server_;

private:
    bool stoppedFromStart_;
};
