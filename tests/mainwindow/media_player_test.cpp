// The media player window: the folder, drive and file lists, the mask, the
// buttons that need no playing, and the error text of a file that is gone
// or is no file (a folder, a pipe, a device), wrapped whole in the display;
// and what it plays, frame by frame, on the output device chosen in the
// settings (the loopback, whose input records it bit-exact on the clock the
// test moves).
#include <gtest/gtest.h>

#include <sndfile.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CaptureFixture.h"
#include "mainwindow/MediaPlayer.h"
#include "support/GuiThreadWatchdog.h"

namespace {

// Serves the Qt event queue until `done` holds, a minute at most (a bound
// against a wait that never ends, not a measure of anything).
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// A sound file whose every frame says which it is: channel 0 holds
// 1 + k mod 16384, channel 1 -(1 + k / 16384), never 0, so silence is told
// from the file and the recording shows which frames were played.
struct CodedFile {
    const char* name;
    int format;  // the reader's major format and sample type
    int channels;
    int rate;
    int bits;
    int frames;
};

std::int32_t Code(std::int64_t k, int channel)
{
    return channel == 0 ? std::int32_t(1 + k % 16384) : std::int32_t(-(1 + k / 16384));
}

bool FloatingPoint(int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

// An integer file holds the codes at `bits` of depth; a floating-point one
// holds them as the fractions of full scale those integers are (code /
// 2^(bits-1), exact in a float up to 24 bits and in a double up to 32), so
// it must play exactly as the integer file of that depth does.
void WriteCoded(const std::filesystem::path& file, const CodedFile& c)
{
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = c.channels;
    info.format = c.format;
    SNDFILE* out = sf_open(file.string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    std::vector<int> samples;
    std::vector<double> fractions;
    for (int k = 0; k < c.frames; ++k)
        for (int ch = 0; ch < c.channels; ++ch) {
            samples.push_back(int(std::uint32_t(Code(k, ch)) << (32 - c.bits)));
            fractions.push_back(std::ldexp(double(Code(k, ch)), 1 - c.bits));
        }
    if (FloatingPoint(c.format))
        EXPECT_EQ(sf_writef_double(out, fractions.data(), c.frames), c.frames);
    else
        EXPECT_EQ(sf_writef_int(out, samples.data(), c.frames), c.frames);
    sf_close(out);
}

// The loopback's output takes its frames this far ahead of its clock: what
// a command of the player acts on is where the device is, that many frames
// past what the clock has let the input record. A pause or a move leaves
// those frames to be heard; an output let go at once (stop, eject) drops
// them.
constexpr std::int64_t kAhead = 2;

// A recorded frame: the loopback's input at 32 bits, stereo.
using Frame = std::pair<std::int32_t, std::int32_t>;

// Frame k of the file as the input gets it: a mono file on both channels.
Frame Heard(const CodedFile& c, std::int64_t k)
{
    const auto at = [&c](std::int32_t v) { return std::int32_t(std::uint32_t(v) << (32 - c.bits)); };
    return {at(Code(k, 0)), at(Code(k, c.channels == 1 ? 0 : 1))};
}

// Frames [from, to) of the file as heard.
std::vector<Frame> HeardRange(const CodedFile& c, std::int64_t from, std::int64_t to)
{
    std::vector<Frame> frames;
    for (std::int64_t k = from; k < to; ++k)
        frames.push_back(Heard(c, k));
    return frames;
}

TEST(FileMask, MatchesByExtensionWithoutCase)
{
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"tone.wav", "*.wav", true},   {"TONE.WAV", "*.wav", true}, {"tone.wav", "*.mp3", false},
        {"a.mp3", "*.mp3", true},      {"mp3", "*.mp3", false},     {"x.mp3.txt", "*.mp3", false},
        {"anything", "*.*", true},     {"clip.avi", "*.avi", true}, {"song.mp2", "*.mp2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

class MediaPlayerWindow : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        media_ = folder_ / "media";
        std::filesystem::create_directories(media_ / "sub");
        for (const char* f : {"a.wav", "b.MP3", "c.txt"})
            std::ofstream(media_ / f) << "not really media";
        window_ = NewForm<TMPLwin>(nullptr);
        MPLwin = window_;
    }
    void TearDown() override
    {
        MPLwin = nullptr;
        delete window_;
        CaptureFixture::TearDown();
    }
    static std::vector<String> Items(TListBox* list) { return list->Items()->Items(); }
    std::filesystem::path media_;
    TMPLwin* window_ = nullptr;
};

TEST_F(MediaPlayerWindow, ListsFollowTheFolderAndTheMask)
{
    EXPECT_EQ(window_->FileMask(), "*.mp3");
    EXPECT_FALSE(window_->RecordButton->Enabled());
    ASSERT_GT(window_->DriveComboBox1->Items()->Count(), 0);
    EXPECT_EQ(window_->DriveComboBox1->Items()->Strings(0), "/");
    window_->ShowFolder(media_.string());
    EXPECT_EQ(Items(window_->DirectoryListBox1), (std::vector<String>{"[..]", "sub"}));
    EXPECT_EQ(Items(window_->FileListBox1), (std::vector<String>{"b.MP3"}));
    const struct {
        int item;
        std::vector<String> files;
    } masks[] = {{2, {"a.wav"}}, {0, {"a.wav", "b.MP3", "c.txt"}}, {3, {}}};
    for (const auto& m : masks) {
        window_->ComboBox1->SetItemIndex(m.item);
        window_->ComboBox1Change(window_->ComboBox1);
        EXPECT_EQ(Items(window_->FileListBox1), m.files) << window_->FileMask();
    }
    // Into the subfolder and back up.
    window_->DirectoryListBox1->SetItemIndex(1);
    window_->DirectoryListBox1DblClick(nullptr);
    EXPECT_EQ(window_->Folder(), (media_ / "sub").string());
    EXPECT_TRUE(Items(window_->FileListBox1).empty());
    window_->DirectoryListBox1->SetItemIndex(0);
    window_->DirectoryListBox1DblClick(nullptr);
    EXPECT_EQ(window_->Folder(), media_.string());
}

// The display's text with the lines its wrapping made joined again: the
// wrapping only adds line breaks.
String Unwrapped(String caption)
{
    caption.erase(std::remove(caption.begin(), caption.end(), '\n'), caption.end());
    return caption;
}

// The lines of the display that the display cuts off: wider than where it
// draws (inside its frame, 2 pixels in either side) or below its bottom.
std::vector<String> LinesCutOff(TPanel* display)
{
    const QWidget* w = display->Widget();
    const QFontMetrics fit(w->font());
    const QStringList lines = QString::fromStdString(display->Caption()).split(u'\n');
    std::vector<String> cut;
    if (lines.size() * fit.lineSpacing() > w->contentsRect().height())
        cut.push_back("(" + std::to_string(lines.size()) + " lines)");
    for (const QString& line : lines)
        if (fit.horizontalAdvance(line.trimmed()) > w->contentsRect().width() - 4)
            cut.push_back(line.toStdString());
    return cut;
}

TEST_F(MediaPlayerWindow, OpeningTakesTheChosenFileAndEjectReleasesIt)
{
    window_->ShowFolder(media_.string());
    window_->ComboBox1->SetItemIndex(2);
    window_->ComboBox1Change(nullptr);
    window_->FileListBox1->SetItemIndex(0);
    window_->FileListBox1DblClick(nullptr);
    EXPECT_TRUE(window_->Player->IsOpen());
    EXPECT_EQ(window_->Player->FileName(), (media_ / "a.wav").string());
    window_->EjectButton->Click();
    EXPECT_FALSE(window_->Player->IsOpen());
    EXPECT_EQ(window_->Panel1->Caption(), "Test BETA media player -- Internal use");
    // A file gone meanwhile: the display says so, nothing plays.
    std::filesystem::remove(media_ / "a.wav");
    window_->FileListBox1DblClick(nullptr);
    EXPECT_FALSE(window_->Player->IsOpen());
    EXPECT_EQ(window_->Player->ErrorText(), "File not found: " + (media_ / "a.wav").string());
    EXPECT_EQ(Unwrapped(window_->Panel1->Caption()), window_->Player->ErrorText());
    window_->PlayButton->Click();
    EXPECT_FALSE(window_->Player->Playing());
}

// A name that is no file to read is refused as what it is, before the
// reader could wait on a pipe for ever; a file that has become one since
// the list showed it as well; the display shows the reason whole, wrapped
// to its width, and its tooltip holds it too.
TEST_F(MediaPlayerWindow, AFolderAPipeOrADeviceIsRefusedAsWhatItIs)
{
    ASSERT_EQ(::mkfifo((media_ / "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", media_ / "device.wav");
    std::filesystem::create_symlink(media_ / "pipe.wav", media_ / "link-to-pipe.wav");
    const struct {
        std::filesystem::path name;
        const char* reason;
    } cases[] = {
        {media_ / "sub", "it is a folder, not a file"},
        {media_ / "pipe.wav", "it is a pipe, not a file"},
        {media_ / "link-to-pipe.wav", "it is a pipe, not a file"},
        {media_ / "device.wav", "it is a device, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.string());
        window_->Player->SetFileName(c.name.string());
        EXPECT_FALSE(window_->Player->Open());
        EXPECT_FALSE(window_->Player->IsOpen());
        EXPECT_EQ(window_->Player->ErrorText(), "Cannot play " + c.name.string() + ": " + c.reason);
    }
    // Listed as a file, a pipe when opened.
    window_->ShowFolder(media_.string());
    window_->ComboBox1->SetItemIndex(2);  // "*.wav"
    window_->ComboBox1Change(nullptr);
    ASSERT_EQ(Items(window_->FileListBox1), (std::vector<String>{"a.wav"}));
    std::filesystem::remove(media_ / "a.wav");
    ASSERT_EQ(::mkfifo((media_ / "a.wav").c_str(), 0600), 0);
    window_->FileListBox1->SetItemIndex(0);
    window_->FileListBox1DblClick(nullptr);
    const String expected = "Cannot play " + (media_ / "a.wav").string() + ": it is a pipe, not a file";
    EXPECT_FALSE(window_->Player->IsOpen());
    EXPECT_EQ(window_->Player->ErrorText(), expected);
    EXPECT_EQ(Unwrapped(window_->Panel1->Caption()), expected);
    EXPECT_EQ(window_->Panel1->Hint(), expected);
    EXPECT_EQ(LinesCutOff(window_->Panel1), std::vector<String>{});
    window_->PlayButton->Click();
    EXPECT_FALSE(window_->Player->Playing());
    // Eject: the display's own caption, no tooltip.
    window_->EjectButton->Click();
    EXPECT_EQ(window_->Panel1->Caption(), "Test BETA media player -- Internal use");
    EXPECT_EQ(window_->Panel1->Hint(), "");
}

// Where a recording first differs from what was expected: "" when it does
// not.
std::string FirstDifference(const std::vector<Frame>& got, const std::vector<Frame>& expected)
{
    const auto text = [](const std::vector<Frame>& x, std::size_t i) {
        return i < x.size() ? "(" + std::to_string(x[i].first) + ", " + std::to_string(x[i].second) + ")"
                            : std::string("nothing");
    };
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i)
        if (i >= got.size() || i >= expected.size() || got[i] != expected[i])
            return "frame " + std::to_string(i) + " of " + std::to_string(got.size()) + " recorded is " +
                   text(got, i) + ", expected " + text(expected, i) + " (of " + std::to_string(expected.size()) + ")";
    return "";
}

// The loopback's input recording at the file's rate from the test's start,
// with the clock the test moves; the player plays on the loopback's output
// because the settings chose it (the fixture's output device 1).
class MediaPlayerOnTheLoopback : public MediaPlayerWindow {
protected:
    void SetUp() override
    {
        MediaPlayerWindow::SetUp();
        // A GUI thread that hangs in a command ends the test at once.
        watchdog_ = std::make_unique<GuiThreadWatchdog>();
    }
    void TearDown() override
    {
        watchdog_.reset();
        if (in_ != nullptr) {
            waveInReset(in_);
            waveInUnprepareHeader(in_, &header_, sizeof header_);
            waveInClose(in_);
        }
        MediaPlayerWindow::TearDown();
    }

    void Record(const CodedFile& c)
    {
        file_ = c;
        ASSERT_TRUE(Loopback().RestartClock());
        WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, DWORD(c.rate), DWORD(c.rate) * 8, 8, 32, 0};
        ASSERT_EQ(waveInOpen(&in_, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        recorded_.assign(std::size_t(c.rate) * 30, {});
        header_ = WAVEHDR{};
        header_.lpData = reinterpret_cast<LPSTR>(recorded_.data());
        header_.dwBufferLength = DWORD(recorded_.size() * sizeof(Frame));
        ASSERT_EQ(waveInPrepareHeader(in_, &header_, sizeof header_), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(in_, &header_, sizeof header_), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInStart(in_), MMSYSERR_NOERROR);
    }

    // Opens a file of the folder through the lists, as a double click does,
    // and waits until the player has read it.
    void OpenListed(const char* name)
    {
        window_->ShowFolder(media_.string());
        window_->ComboBox1->SetItemIndex(0);  // "*.*"
        window_->ComboBox1Change(nullptr);
        const auto items = Items(window_->FileListBox1);
        const auto at = std::find(items.begin(), items.end(), String(name));
        ASSERT_NE(at, items.end());
        window_->FileListBox1->SetItemIndex(int(at - items.begin()));
        window_->FileListBox1DblClick(nullptr);
        ASSERT_TRUE(WaitFor([this] { return !window_->Player->Busy(); })) << window_->Player->BackendTrail();
    }

    void OpenCoded(const CodedFile& c)
    {
        WriteCoded(media_ / c.name, c);
        ASSERT_NO_FATAL_FAILURE(OpenListed(c.name));
        ASSERT_EQ(window_->Player->DurationMs(), std::int64_t(c.frames) * 1000 / c.rate)
            << window_->Panel1->Caption();
    }

    // Moves the clock by `frames` of the file's rate. While the player
    // plays, the clock moves only as far as the device has frames queued,
    // so that it never runs dry for want of a refill the test did not wait
    // for (an output just opened has not yet taken its kAhead frames: they
    // stay queued for its first move); once the player holds or is done,
    // the rest is silence.
    void Advance(std::int64_t frames)
    {
        TMediaPlayer* player = window_->Player;
        while (frames > 0) {
            const std::int64_t keep = opened_ ? kAhead : 0;
            ASSERT_TRUE(WaitFor([&] {
                return !player->Busy() && (std::int64_t(Loopback().QueuedOutputFrames()) > keep || !player->Playing());
            })) << player->BackendTrail();
            const std::int64_t queued = std::int64_t(Loopback().QueuedOutputFrames());
            const bool playing = player->Playing();
            const std::int64_t step = playing ? std::min(frames, queued - keep) : frames;
            Loopback().AdvanceFrames(std::uint64_t(step), unsigned(file_.rate));
            frames -= step;
            opened_ = opened_ && !playing;
        }
    }

    // Presses a button once the player has carried out what came before,
    // and waits until it has carried out the press.
    void Press(TButton* button)
    {
        ASSERT_TRUE(WaitFor([this] { return !window_->Player->Busy(); })) << window_->Player->BackendTrail();
        const std::size_t streams = Loopback().OpenStreamCount();
        button->Click();
        ASSERT_TRUE(WaitFor([this] { return !window_->Player->Busy(); })) << window_->Player->BackendTrail();
        opened_ = opened_ || Loopback().OpenStreamCount() > streams;
    }

    // What the input recorded so far.
    std::vector<Frame> Recorded()
    {
        waveInStop(in_);
        const std::size_t frames = header_.dwBytesRecorded / sizeof(Frame);
        return std::vector<Frame>(recorded_.begin(), recorded_.begin() + std::ptrdiff_t(frames));
    }

    std::unique_ptr<GuiThreadWatchdog> watchdog_;
    CodedFile file_{};
    bool opened_ = false;  // the player opened its output since the clock last moved it
    HWAVEIN in_ = nullptr;
    WAVEHDR header_{};
    std::vector<Frame> recorded_;
};

// Every frame of a file is played once, in order, bit-exact, on the device
// chosen in the settings, at the file's own rate and depth: stereo as it is,
// mono on both channels; the file's end stops the player at its length.
TEST_F(MediaPlayerOnTheLoopback, PlaysEveryFrameOfTheFileOnTheChosenDevice)
{
    const CodedFile files[] = {
        {"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 16, 4321},
        {"mono24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 11025, 24, 6000},
        {"stereo24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 44100, 24, 20000},
        {"mono16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 22050, 16, 3000},
        {"stereo32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 8000, 32, 3000},
        // Floating-point files play as the integer files of their depth.
        {"stereo-float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 24, 5000},
        {"mono-float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 24, 3000},
        {"mono-double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 8000, 32, 3000},
        {"stereo-float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 22050, 16, 2000},
    };
    for (const CodedFile& c : files) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Record(c));
        ASSERT_NO_FATAL_FAILURE(OpenCoded(c));
        ASSERT_NO_FATAL_FAILURE(Press(window_->PlayButton));
        EXPECT_EQ(window_->Player->OutputDevice(), 0u);  // the settings' device 1: wave-output device 0
        EXPECT_TRUE(window_->Player->Playing());
        ASSERT_NO_FATAL_FAILURE(Advance(c.frames));
        ASSERT_TRUE(WaitFor([this] { return !window_->Player->Playing(); })) << window_->Player->BackendTrail();
        EXPECT_EQ(window_->Player->PositionMs(), window_->Player->DurationMs());
        EXPECT_EQ(Loopback().OpenStreamCount(), 1u) << "the device is let go at the file's end";
        ASSERT_NO_FATAL_FAILURE(Advance(100));
        std::vector<Frame> expected = HeardRange(c, 0, c.frames);
        expected.resize(expected.size() + 100, Frame{0, 0});
        EXPECT_EQ(FirstDifference(Recorded(), expected), "");
        ASSERT_NO_FATAL_FAILURE(Press(window_->EjectButton));
        waveInReset(in_);
        waveInUnprepareHeader(in_, &header_, sizeof header_);
        waveInClose(in_);
        in_ = nullptr;
    }
}

// A floating-point file plays at full scale 1.0: what lies beyond it is
// held at full scale, not wrapped round, and a sample that is no number is
// silence.
TEST_F(MediaPlayerOnTheLoopback, AFloatingPointFilesOversAreHeldAtFullScale)
{
    const CodedFile c{"overs.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 32, 800};
    const double pattern[] = {1.5, -1.5, 1.0, -1.0, 0.5, -0.25, 1e-9, std::nan("")};
    const std::int32_t heard[] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 1 << 30, -(1 << 29), 2, 0};
    {
        SF_INFO info{};
        info.samplerate = c.rate;
        info.channels = 1;
        info.format = c.format;
        SNDFILE* out = sf_open((media_ / c.name).string().c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        std::vector<double> samples;
        for (int k = 0; k < c.frames; ++k)
            samples.push_back(pattern[k % 8]);
        ASSERT_EQ(sf_writef_double(out, samples.data(), c.frames), c.frames);
        sf_close(out);
    }
    ASSERT_NO_FATAL_FAILURE(Record(c));
    ASSERT_NO_FATAL_FAILURE(OpenListed(c.name));
    ASSERT_NO_FATAL_FAILURE(Press(window_->PlayButton));
    ASSERT_NO_FATAL_FAILURE(Advance(c.frames));
    ASSERT_TRUE(WaitFor([this] { return !window_->Player->Playing(); })) << window_->Player->BackendTrail();
    ASSERT_NO_FATAL_FAILURE(Advance(100));
    std::vector<Frame> expected;
    for (int k = 0; k < c.frames; ++k)
        expected.emplace_back(heard[k % 8], heard[k % 8]);
    expected.resize(expected.size() + 100, Frame{0, 0});
    EXPECT_EQ(FirstDifference(Recorded(), expected), "");
}

// Step and back move what is played by exactly a second of frames, while
// playing and while paused, never before the start; pause holds the place
// (silence meanwhile), stop goes back to the start and lets the device go,
// play after the end starts again, and eject silences the device at once.
TEST_F(MediaPlayerOnTheLoopback, StepBackPauseStopAndEjectMoveWhatIsPlayedToTheFrame)
{
    const CodedFile c{"moves.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 16, 24000};
    ASSERT_NO_FATAL_FAILURE(Record(c));
    ASSERT_NO_FATAL_FAILURE(OpenCoded(c));
    TMediaPlayer* player = window_->Player;
    std::vector<Frame> expected;
    const auto heard = [&](std::int64_t from, std::int64_t to) {
        const std::vector<Frame> part = HeardRange(c, from, to);
        expected.insert(expected.end(), part.begin(), part.end());
    };
    const auto silence = [&](std::int64_t frames) { expected.resize(expected.size() + std::size_t(frames), Frame{}); };

    ASSERT_NO_FATAL_FAILURE(Press(window_->PlayButton));
    ASSERT_NO_FATAL_FAILURE(Advance(4000));
    ASSERT_TRUE(WaitFor([&] { return player->PositionMs() == 500; })) << player->PositionMs();
    // Step while playing, from 4002 to 12002, answered at once; back again
    // before the clock moves, then the step for good.
    window_->StepButton->Click();
    EXPECT_EQ(player->PositionMs(), 1500);
    ASSERT_NO_FATAL_FAILURE(Press(window_->BackButton));
    EXPECT_EQ(player->PositionMs(), 500);
    ASSERT_NO_FATAL_FAILURE(Press(window_->StepButton));
    heard(0, 4000 + kAhead);
    ASSERT_NO_FATAL_FAILURE(Advance(2000));
    heard(12002, 14000 + kAhead);
    ASSERT_NO_FATAL_FAILURE(Press(window_->BackButton));  // 14002 to 6002
    EXPECT_EQ(player->PositionMs(), 750);
    ASSERT_NO_FATAL_FAILURE(Advance(2000));
    heard(6002, 8000 + kAhead);
    // Pause: silence, the place held; two backs stop at the start, a step
    // goes to 8000, and play goes on from there.
    ASSERT_NO_FATAL_FAILURE(Press(window_->PauseButton));
    EXPECT_FALSE(player->Playing());
    ASSERT_NO_FATAL_FAILURE(Advance(3000));
    EXPECT_EQ(player->PositionMs(), 1000);
    ASSERT_NO_FATAL_FAILURE(Press(window_->BackButton));
    ASSERT_NO_FATAL_FAILURE(Press(window_->BackButton));
    EXPECT_EQ(player->PositionMs(), 0);
    ASSERT_NO_FATAL_FAILURE(Press(window_->StepButton));
    EXPECT_EQ(player->PositionMs(), 1000);
    ASSERT_NO_FATAL_FAILURE(Press(window_->PlayButton));
    silence(3000);  // the frames the device took ahead while paused among them
    ASSERT_NO_FATAL_FAILURE(Advance(1000));
    heard(8000, 9000 - kAhead);
    // Stop: the start, the device let go at once.
    ASSERT_NO_FATAL_FAILURE(Press(window_->StopButton));
    EXPECT_EQ(player->PositionMs(), 0);
    EXPECT_EQ(Loopback().OpenStreamCount(), 1u);
    ASSERT_NO_FATAL_FAILURE(Advance(500));
    silence(500);
    // Two seconds from the end: the file ends, and play starts it again.
    ASSERT_NO_FATAL_FAILURE(Press(window_->PlayButton));
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(Press(window_->StepButton));
    ASSERT_NO_FATAL_FAILURE(Advance(8000));
    heard(16000, 24000);
    ASSERT_TRUE(WaitFor([&] { return !player->Playing(); }));
    EXPECT_EQ(player->PositionMs(), 3000);
    ASSERT_NO_FATAL_FAILURE(Press(window_->PlayButton));
    ASSERT_NO_FATAL_FAILURE(Advance(800));
    heard(0, 800);
    // Eject: silence at once, nothing left open.
    ASSERT_NO_FATAL_FAILURE(Press(window_->EjectButton));
    EXPECT_FALSE(player->IsOpen());
    EXPECT_EQ(Loopback().OpenStreamCount(), 1u);
    ASSERT_NO_FATAL_FAILURE(Advance(400));
    silence(400);
    EXPECT_EQ(FirstDifference(Recorded(), expected), "");
}

// An MP3 file (the mask's first choice) plays as well. Its coding loses
// bits, so its tone is measured: a second of 1000 Hz at half of full scale
// comes out on both channels at 1000 Hz and -9.03 dBFS, a second long but
// for the coder's padding.
TEST_F(MediaPlayerOnTheLoopback, PlaysAnMp3FileAsItsTone)
{
    constexpr int kRate = 44100;
    {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        SNDFILE* out = sf_open((media_ / "tone.mp3").string().c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        std::vector<double> tone(kRate);
        for (int n = 0; n < kRate; ++n)
            tone[std::size_t(n)] = 0.5 * std::sin(2 * M_PI * 1000.0 * n / kRate);
        ASSERT_EQ(sf_writef_double(out, tone.data(), kRate), kRate);
        sf_close(out);
    }
    ASSERT_NO_FATAL_FAILURE(Record({"tone.mp3", 0, 1, kRate, 16, kRate}));
    ASSERT_NO_FATAL_FAILURE(OpenListed("tone.mp3"));
    ASSERT_TRUE(window_->Player->ErrorText().empty()) << window_->Player->ErrorText();
    ASSERT_NO_FATAL_FAILURE(Press(window_->PlayButton));
    ASSERT_NO_FATAL_FAILURE(Advance(kRate * 3 / 2));
    EXPECT_FALSE(window_->Player->Playing());
    const std::vector<Frame> got = Recorded();
    std::vector<double> left;
    for (const Frame& f : got) {
        left.push_back(f.first / 2147483648.0);
        ASSERT_EQ(f.first, f.second) << "a mono file plays the same on both channels";
    }
    std::size_t first = left.size(), last = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > 0.05) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, left.size()) << "nothing played";
    const double seconds = double(last - first + 1) / kRate;
    EXPECT_GT(seconds, 0.98);
    EXPECT_LT(seconds, 1.06);
    // Whole periods of the steady middle: from the first rising zero
    // crossing a tenth of a second in to the last one a tenth before the end.
    std::vector<double> crossings;
    for (std::size_t i = first + kRate / 10; i + 1 < last - kRate / 10; ++i)
        if (left[i] < 0 && left[i + 1] >= 0)
            crossings.push_back(double(i) + left[i] / (left[i] - left[i + 1]));
    ASSERT_GT(crossings.size(), 100u);
    EXPECT_NEAR(double(crossings.size() - 1) * kRate / (crossings.back() - crossings.front()), 1000.0, 0.1);
    double sum = 0;
    const auto a = std::size_t(std::ceil(crossings.front())), b = std::size_t(std::floor(crossings.back()));
    for (std::size_t i = a; i < b; ++i)
        sum += left[i] * left[i];
    EXPECT_NEAR(20 * std::log10(std::sqrt(sum / double(b - a))), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.2);
}

// A file the reader cannot decode (a video, or a file of a long name that
// holds no sound) and one the device cannot play: the display panel gives
// the reason whole, every line of it inside the display, nothing plays,
// eject clears it.
TEST_F(MediaPlayerOnTheLoopback, AFileThatCannotBePlayedSaysWhyInThePanel)
{
    {
        std::ofstream video(media_ / "clip.avi", std::ios::binary);
        video << "RIFF" << std::string(4, '\0') << "AVI LIST" << std::string(4096, 'x');
    }
    const char* const longName = "a_recording_of_the_left_channel_taken_at_night_random.wav";
    std::ofstream(media_ / longName, std::ios::binary) << std::string(4096, 'x');
    const CodedFile slow{"slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 500, 16, 500};
    WriteCoded(media_ / slow.name, slow);
    // The moves of a file that cannot be read go nowhere; the one whose
    // rate the device refuses is a second long.
    const struct {
        const char* file;
        const char* reason;
        std::int64_t afterStepMs;
    } cases[] = {{"clip.avi", "clip.avi: not a sound file this player reads", 0},
                 {longName, "a_recording_of_the_left_channel_taken_at_night_random.wav: not a sound file this player "
                            "reads (",
                  0},
                 {"slow.wav", "The output device cannot play this file (500 Hz)", 1000}};
    window_->ShowFolder(media_.string());
    window_->ComboBox1->SetItemIndex(0);
    window_->ComboBox1Change(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto items = Items(window_->FileListBox1);
        window_->FileListBox1->SetItemIndex(int(std::find(items.begin(), items.end(), String(c.file)) - items.begin()));
        window_->FileListBox1DblClick(nullptr);
        window_->PlayButton->Click();
        ASSERT_TRUE(WaitFor([this] { return !window_->Player->ErrorText().empty(); }));
        EXPECT_EQ(window_->Player->ErrorText().rfind(c.reason, 0), 0u) << window_->Player->ErrorText();
        EXPECT_EQ(Unwrapped(window_->Panel1->Caption()), window_->Player->ErrorText());
        EXPECT_EQ(window_->Panel1->Hint(), window_->Player->ErrorText());
        EXPECT_EQ(LinesCutOff(window_->Panel1), std::vector<String>{}) << window_->Panel1->Caption();
        EXPECT_FALSE(window_->Player->Playing());
        EXPECT_EQ(Loopback().OpenStreamCount(), 0u);
        for (int i = 0; i < 2; ++i)
            window_->StepButton->Click();
        ASSERT_TRUE(WaitFor([this] { return !window_->Player->Busy(); }));
        EXPECT_EQ(window_->Player->PositionMs(), c.afterStepMs);
        window_->EjectButton->Click();
        EXPECT_EQ(window_->Panel1->Caption(), "Test BETA media player -- Internal use");
    }
}

TEST_F(MediaPlayerWindow, ClosingUnticksTheSettingsBox)
{
    Setting->Multimedia->SetChecked(true);
    EXPECT_TRUE(window_->Visible());
    window_->Close();
    EXPECT_FALSE(Setting->Multimedia->Checked());
    EXPECT_FALSE(window_->Visible());
    window_->CheckBox1->SetChecked(true);
    EXPECT_EQ(window_->FormStyle(), fsStayOnTop);
}

}  // namespace
