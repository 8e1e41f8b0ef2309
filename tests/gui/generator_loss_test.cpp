// The generator window on a real X server, playing on a PulseAudio server of
// the test's own: a person clicks On, the sound server's client thread is
// held once for longer than the server's buffer (as a loaded machine holds
// it), and a second click stops the tone. The window's lamp turns red and
// its count shows the silence that a recording of the sink's monitor found
// inside the tone, to the frame. The tone is a constant level on each
// channel, so every zero frame between its first and last is silence.
// With KORVELLE_SHOT_DIR set, the screen is saved while the count shows.
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <string>

#include "audio/PortAudioBackend.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "generator/PulseProbeSupport.h"
#include "generator/TaskGF.h"
#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "platform/SoundServer.h"

namespace {

using namespace std::chrono;
using soundserver::MonitorRecording;

constexpr int kRate = 48000;

class GeneratorLossOnX11 : public GuiFixture {
protected:
    void TearDown() override
    {
        delete window_;
        window_ = nullptr;
        GenHost = GeneratorHost{};
        GuiFixture::TearDown();
    }

    TGenFun* window_ = nullptr;
};

// The window's pixel under the middle of the control, from a picture of the
// window taken by the X server for another program (ImageMagick's import).
QRgb ScreenPixel(TControl* control, const std::string& file)
{
    QWidget* widget = control->Widget();
    QWidget* top = widget->window();
    const ServedRun run =
        RunServed("import", {"-window", QString::number(top->winId()), QString::fromStdString(file)});
    EXPECT_EQ(run.exitCode, 0) << "import could not take the window's picture";
    const QImage picture(QString::fromStdString(file));
    const QPoint at = widget->mapTo(top, widget->rect().center());
    return picture.isNull() ? 0 : picture.pixel(at) & 0xFFFFFF;
}

TEST_F(GeneratorLossOnX11, AGapInTheToneTurnsTheLampRedAndCountsTheSilenceTheSinkPlayed)
{
    if (std::string why = soundserver::SharedServerMissing(); !why.empty())
        GTEST_SKIP() << why;
    if (std::system("command -v parec >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "parec is not installed (pulseaudio-utils, scripts/install-deps.sh)";
    soundserver::PrivateServer server;
    if (std::string why = server.Start(); !why.empty())
        GTEST_SKIP() << why;
    const int device = soundserver::FindOutput("pulse");
    if (device < 0)
        GTEST_SKIP() << "PortAudio lists no \"pulse\" output (libasound2-plugins missing?)";
    MonitorRecording recording((folder_ / "monitor.raw").string(), kRate);
    ASSERT_TRUE(recording.Running());
    // A new server's monitor starts giving samples after its idle block.
    ASSERT_TRUE(ServeUntil([&] { return recording.Frames() >= kRate / 10; })) << "the monitor gave no samples";

    pulse_probe::SetProbeGenerator(1000, 1000);
    DatiGeneratore.WaveFunctL = WaveDcPositive;
    DatiGeneratore.WaveFunctR = WaveDcNegative;
    window_ = pulse_probe::NewProbeGenerator(device);
    window_->Show();
    QWindow* handle = window_->Widget()->window()->windowHandle();
    ASSERT_TRUE(ServeUntil([handle] { return handle && handle->isExposed(); }));
    Settle();
    const QRgb lampBefore = ScreenPixel(window_->LossLamp, (folder_ / "before.png").string());
    EXPECT_NE(lampBefore, 0xFF0000u) << "the lamp is red before anything played";

    person::ClickCentre(window_->OnOff->Widget());
    ASSERT_TRUE(ServeUntil([this] { return window_->IsGenerating(); })) << "the click on On started nothing";
    ASSERT_NE(window_->GenThread, nullptr);
    // Half a second of the tone heard, then the hold, then more than the
    // hold's length heard again before the second click.
    const auto heard = [&recording](std::size_t frames) {
        MonitorRecording::Span s;
        return recording.Sounding(&s) && s.last - s.first >= frames;
    };
    ASSERT_TRUE(ServeUntil([&] { return heard(kRate / 2); })) << "the recording did not hear the tone";
    audio::PortAudioBackend::Instance().HoldNextOutputCallbackForTest(milliseconds(600));
    ASSERT_TRUE(ServeUntil([&] { return heard(2 * kRate); })) << "the tone did not go on after the hold";
    person::ClickCentre(window_->OnOff->Widget());
    ASSERT_TRUE(ServeUntil([this] { return !window_->IsGenerating(); })) << "the second click did not stop the tone";
    MonitorRecording::Span sound;
    ASSERT_TRUE(ServeUntil([&] { return recording.HeardEnd(kRate / 4, &sound); }))
        << "the recording did not hear the tone end";
    Settle();

    const std::uint64_t silence = recording.SilentFrames(sound);
    std::printf("silence inside the tone: %llu frames; the window shows \"%s\"\n",
                static_cast<unsigned long long>(silence), window_->LossCount->Caption().c_str());
    person::Shot("generator-lost-output");
    EXPECT_GT(silence, 0u) << "the hold made no gap";
    EXPECT_EQ(window_->LossCount->Caption(), "Lost: " + std::to_string(silence));
    EXPECT_EQ(ScreenPixel(window_->LossLamp, (folder_ / "after.png").string()), 0xFF0000u)
        << "the lamp on the screen is not red";
}

}  // namespace
