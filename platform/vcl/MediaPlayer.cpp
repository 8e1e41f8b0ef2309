#include "vcl/MediaPlayer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QObject>

#include <unistd.h>

#include "vcl/FileRules.h"
#include "vcl/Thread.h"
#include "win/Events.h"

namespace {

// The device gets this many buffers of this length queued ahead: enough
// for a loaded machine to be late with a refill, and all of it dropped at
// once by a pause, a move or an eject.
constexpr int kBuffers = 8;
constexpr unsigned kBufferMs = 50;
// How often the position is brought up to date while the device plays.
constexpr DWORD kPositionPollMs = 10;
// A move to the file's start (a stop); other moves are whole seconds.
constexpr int kToStart = 0;
// How often a play that waits for the device list looks whether it is there.
constexpr DWORD kListPollMs = 20;
// The reader streams the file, so a sound file of any length is read.
constexpr std::int64_t kNoSizeCap = std::numeric_limits<std::int64_t>::max();

// A sample as the reader gives it (full scale 1.0, whatever the file holds)
// at 32 bits. The file is read as doubles, not as integers: the reader's
// integer reads of a floating-point file take the values as they are (every
// sample below 1.0 reads 0: silence), and its option to scale them scales
// to the file's own peak, not to full scale. Every integer depth up to 32
// bits is exact in a double and comes back unchanged; a floating-point
// file's overs are held at full scale instead of wrapping round.
std::int32_t ToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    const double scaled = std::nearbyint(v * 2147483648.0);
    return std::int32_t(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

// The default device, and every device after the built-in ones, is known
// only once the system's devices are listed, which a loaded machine takes
// seconds to do: before that a bounded wait gives the built-in loopback for
// the default device (silent to the user) and nothing for the others.
// Starts the listing when it has not started yet; never waits.
bool DeviceKnown(UINT device)
{
    return (device != WAVE_MAPPER && device < WAVE_BUILTIN_DEVICES) || waveListDevices(0, nullptr);
}

std::string WaveOutText(MMRESULT result)
{
    char text[MAXERRORLENGTH] = {};
    waveOutGetErrorTextW(result, text, MAXERRORLENGTH);
    return text[0] != '\0' ? std::string(text) : "error " + std::to_string(result);
}

}  // namespace

// The player's own thread. The GUI thread writes what it wants into
// `wanted_` and sets `wake_`; the thread writes what it sees into `seen_`.
// Both sides hold `mutex_` only to copy those, never across a call into
// the reader or the device, so the GUI thread never waits for the device.
class TMediaPlayer::Worker : public TThread {
public:
    struct Wanted {
        std::uint64_t fileGeneration = 0;
        std::string file;  // empty: none
        bool play = false;
        std::uint64_t playGeneration = 0;
        bool release = false;  // a stop: the device is let go, not paused
        UINT device = WAVE_MAPPER;
        // Moves not made yet, in order: kToStart, or whole seconds.
        std::vector<int> moves;
    };

    explicit Worker(TMediaPlayer* player) : TThread(true), player_(player)
    {
        wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }

    ~Worker() override
    {
        Terminate();
        SetEvent(wake_);
        TerminateAndWait();
        CloseHandle(wake_);
    }

    template <class Change>
    void Ask(Change change)
    {
        {
            std::lock_guard lock(mutex_);
            change(wanted_);
            ++asked_;
        }
        SetEvent(wake_);
    }

    bool Busy() const
    {
        std::lock_guard lock(mutex_);
        return done_ != asked_;
    }

    // Where the file of `generation` stands, with the moves not made yet
    // counted as made.
    std::int64_t PositionMs(std::uint64_t generation) const
    {
        std::lock_guard lock(mutex_);
        std::int64_t at = 0, length = -1;
        if (seen_.fileGeneration == generation && seen_.rate > 0) {
            at = seen_.position * 1000 / seen_.rate;
            if (seen_.frames >= 0)
                length = seen_.frames * 1000 / seen_.rate;
        }
        for (const int move : wanted_.moves)
            at = Moved(at, move, 1000, length);
        return at;
    }

    std::int64_t DurationMs(std::uint64_t generation) const
    {
        std::lock_guard lock(mutex_);
        if (seen_.fileGeneration != generation || seen_.rate == 0 || seen_.frames < 0)
            return 0;
        return seen_.frames * 1000 / seen_.rate;
    }

    std::string Trail() const
    {
        std::lock_guard lock(mutex_);
        return trail_ + "; now " + (wanted_.play ? "asked to play" : "asked to hold") + ", at frame " +
               std::to_string(seen_.position) + " of " + std::to_string(seen_.frames) + ", " +
               std::to_string(wanted_.moves.size()) + " moves waiting";
    }

protected:
    void Execute() override;

private:
    struct Seen {
        std::uint64_t fileGeneration = 0;
        std::int64_t frames = -1;  // unknown
        std::int64_t rate = 0;
        std::int64_t position = 0;
    };

    // `at` moved by `move` (kToStart or seconds of `second` units), kept
    // between the start and `length` (none when negative).
    static std::int64_t Moved(std::int64_t at, int move, std::int64_t second, std::int64_t length)
    {
        if (move == kToStart)
            return 0;
        at = std::max<std::int64_t>(0, at + move * second);
        return length >= 0 ? std::min(at, length) : at;
    }

    void Note(const std::string& what)
    {
        std::lock_guard lock(mutex_);
        trail_ += (trail_.empty() ? "" : ", ") + what;
        if (trail_.size() > 2000)
            trail_.erase(0, trail_.size() - 2000);
    }
    void Done(std::uint64_t asked)
    {
        std::lock_guard lock(mutex_);
        done_ = asked;
    }
    void PublishPosition()
    {
        const std::int64_t at = Position();
        std::lock_guard lock(mutex_);
        seen_.position = at;
    }
    void Report(const std::function<void(TMediaPlayer*)>& call)
    {
        TMediaPlayer* player = player_;
        QMetaObject::invokeMethod(&context_, [player, call] { call(player); }, Qt::QueuedConnection);
    }
    void Fail(const std::string& text, bool fileError)
    {
        Note("error: " + text);
        Report([generation = fileGeneration_, text, fileError](TMediaPlayer* p) {
            p->Failed(generation, text, fileError);
        });
    }

    void OpenFile(const std::string& name);
    void CloseFile();
    bool OpenOutput(UINT device);
    // Lets the device go; what is still queued is dropped (a device that
    // has taken every frame plays them out), and the file stays where the
    // device had got.
    void CloseOutput();
    void Unprepare();
    // The file from frame `frame` on: what was queued is dropped.
    void Seek(std::int64_t frame);
    // Queues the free buffers with what the file has next; false when the
    // device failed (reported).
    bool Feed();
    std::int64_t Position() const;
    bool AnyQueued() const;

    TMediaPlayer* const player_;
    // Reports to the player go through its events, on the GUI thread.
    QObject context_;
    HANDLE wake_ = nullptr;

    mutable std::mutex mutex_;
    Wanted wanted_;
    std::uint64_t asked_ = 0;  // the commands given
    std::uint64_t done_ = 0;   // those carried out
    Seen seen_;
    std::string trail_;

    // The thread's own.
    std::uint64_t fileGeneration_ = 0;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::int64_t base_ = 0;     // the file's frame at the device's first frame
    std::int64_t decoded_ = 0;  // the next frame the reader gives
    bool exhausted_ = false;    // the reader gave its last frame
    HWAVEOUT out_ = nullptr;
    UINT outDevice_ = WAVE_MAPPER;
    unsigned sampleBits_ = 32;
    bool paused_ = false;
    bool waitingForList_ = false;  // noted once a wait
    std::uint64_t startedPlay_ = 0;  // the last play generation begun
    std::uint64_t endedPlay_ = 0;    // the last one that ended or failed
    WAVEHDR headers_[kBuffers] = {};
    std::vector<BYTE> data_[kBuffers];
    std::vector<double> decodeBuffer_;
    int fd_ = -1;  // the file the reader reads
};

void TMediaPlayer::Worker::Execute()
{
    while (!Terminated()) {
        Wanted w;
        std::uint64_t asked = 0;
        {
            std::lock_guard lock(mutex_);
            w = wanted_;
            asked = asked_;
        }
        if (w.fileGeneration != fileGeneration_) {
            CloseOutput();
            CloseFile();
            fileGeneration_ = w.fileGeneration;
            {
                std::lock_guard lock(mutex_);
                seen_ = Seen{fileGeneration_};
            }
            if (!w.file.empty())
                OpenFile(w.file);
        }
        if (file_ == nullptr) {
            // Moves of a file that could not be read go nowhere.
            {
                std::lock_guard lock(mutex_);
                if (wanted_.fileGeneration == fileGeneration_)
                    wanted_.moves.clear();
            }
            Done(asked);
            WaitForSingleObject(wake_, INFINITE);
            continue;
        }
        if (!w.moves.empty()) {
            std::int64_t at = Position();
            for (const int move : w.moves)
                at = Moved(at, move, info_.samplerate, info_.frames);
            Seek(at);
            Note("to frame " + std::to_string(at));
            const std::int64_t now = Position();
            std::lock_guard lock(mutex_);
            if (wanted_.fileGeneration == fileGeneration_)
                wanted_.moves.erase(wanted_.moves.begin(),
                                    wanted_.moves.begin() + std::ptrdiff_t(std::min(w.moves.size(), wanted_.moves.size())));
            seen_.position = now;
        }
        if (w.play && w.playGeneration > endedPlay_) {
            if (w.playGeneration != startedPlay_) {
                startedPlay_ = w.playGeneration;
                {
                    std::lock_guard lock(mutex_);
                    trail_ = "play";
                }
                waitingForList_ = false;
                if (Position() >= info_.frames)
                    Seek(0);
            }
            if (out_ != nullptr && w.device != outDevice_)
                CloseOutput();
            if (out_ == nullptr && !DeviceKnown(w.device)) {
                // The play waits for the list, answering other commands
                // meanwhile; it is not carried out yet (Busy).
                if (!waitingForList_)
                    Note("waiting for the device list");
                waitingForList_ = true;
                WaitForSingleObject(wake_, kListPollMs);
                continue;
            }
            waitingForList_ = false;
            if (out_ == nullptr && !OpenOutput(w.device)) {
                endedPlay_ = w.playGeneration;
                continue;
            }
            if (paused_) {
                waveOutRestart(out_);
                paused_ = false;
                Note("resumed");
            }
            if (!Feed()) {
                CloseOutput();
                endedPlay_ = w.playGeneration;
                continue;
            }
            if (exhausted_ && !AnyQueued()) {
                // Every frame is with the device: it plays them out before
                // the file is said to have ended.
                waveOutWaitPlayed(out_);
                CloseOutput();
                endedPlay_ = w.playGeneration;
                Note("ended");
                // The end's position is there before the end is told: a
                // window that reads it on the news must find the file's end.
                PublishPosition();
                Report([generation = w.playGeneration](TMediaPlayer* p) { p->Ended(generation); });
            }
        } else if (out_ != nullptr) {
            if (w.release) {
                CloseOutput();
                Note("released");
            } else if (!paused_) {
                waveOutPause(out_);
                paused_ = true;
                Note("paused");
            }
        }
        PublishPosition();
        Done(asked);
        WaitForSingleObject(wake_, out_ != nullptr && !paused_ ? kPositionPollMs : INFINITE);
    }
    CloseOutput();
    CloseFile();
}

void TMediaPlayer::Worker::OpenFile(const std::string& name)
{
    info_ = SF_INFO{};
    const std::string shown = std::filesystem::path(name).filename().string();
    // Opened as every file a user names is: the path may have become a
    // pipe or a device since Open looked at it, and the reader would wait
    // on a pipe for ever.
    String reason;
    fd_ = file_rules::OpenForReading(name, kNoSizeCap, reason);
    if (fd_ < 0) {
        Fail("Cannot play " + name + ": " + reason, true);
        return;
    }
    file_ = sf_open_fd(fd_, SFM_READ, &info_, SF_FALSE);
    if (file_ == nullptr) {
        CloseFile();
        Fail(shown + ": not a sound file this player reads (" + sf_strerror(nullptr) + ")", true);
        return;
    }
    if (info_.channels < 1 || info_.samplerate < 1) {
        CloseFile();
        Fail(shown + ": the file gives no channels or rate", true);
        return;
    }
    base_ = decoded_ = 0;
    exhausted_ = false;
    startedPlay_ = endedPlay_ = 0;
    Note("opened: " + std::to_string(info_.frames) + " frames, " + std::to_string(info_.channels) + " channels at " +
         std::to_string(info_.samplerate) + " Hz");
    std::lock_guard lock(mutex_);
    seen_.frames = info_.frames;
    seen_.rate = info_.samplerate;
    seen_.position = 0;
}

void TMediaPlayer::Worker::CloseFile()
{
    if (file_ != nullptr)
        sf_close(file_);
    file_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    base_ = decoded_ = 0;
    exhausted_ = false;
}

bool TMediaPlayer::Worker::OpenOutput(UINT device)
{
    MMRESULT result = MMSYSERR_NOERROR;
    // The file's full depth where the device takes it.
    for (const unsigned bits : {32u, 16u}) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = DWORD(info_.samplerate);
        format.wBitsPerSample = WORD(bits);
        format.nBlockAlign = WORD(2 * bits / 8);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        result = waveOutOpen(&out_, device, &format, reinterpret_cast<DWORD_PTR>(wake_), 0, CALLBACK_EVENT);
        if (result == MMSYSERR_NOERROR) {
            sampleBits_ = bits;
            break;
        }
        out_ = nullptr;
        if (result != WAVERR_BADFORMAT)
            break;
    }
    if (result != MMSYSERR_NOERROR) {
        Fail("The output device cannot play this file (" + std::to_string(info_.samplerate) +
                 " Hz): " + WaveOutText(result),
             false);
        return false;
    }
    outDevice_ = device;
    paused_ = false;
    const std::size_t frames = std::max<std::size_t>(1, std::size_t(info_.samplerate) * kBufferMs / 1000);
    for (int i = 0; i < kBuffers; ++i) {
        data_[i].assign(frames * 2 * sampleBits_ / 8, 0);
        headers_[i] = WAVEHDR{};
        headers_[i].dwFlags = WHDR_DONE;
    }
    decodeBuffer_.assign(frames * std::size_t(info_.channels), 0);
    Note("device " + std::to_string(device == WAVE_MAPPER ? -1 : int(device)) + " opened, " +
         std::to_string(sampleBits_) + " bits");
    return true;
}

void TMediaPlayer::Worker::CloseOutput()
{
    if (out_ == nullptr)
        return;
    const std::int64_t at = Position();
    // A reset with nothing queued would tell the device that its output
    // ended whole (it then plays out what it took): only what is still
    // queued is taken back, and an output cut before (by a move) stays cut.
    if (AnyQueued())
        waveOutReset(out_);
    Unprepare();
    waveOutClose(out_);
    out_ = nullptr;
    paused_ = false;
    // What the reader read ahead for the device is read again.
    if (at != decoded_)
        Seek(at);
    base_ = at;
}

void TMediaPlayer::Worker::Unprepare()
{
    for (WAVEHDR& h : headers_)
        if (h.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(out_, &h, sizeof(WAVEHDR));
}

void TMediaPlayer::Worker::Seek(std::int64_t frame)
{
    if (out_ != nullptr) {
        waveOutReset(out_);
        Unprepare();
    }
    const sf_count_t reached = sf_seek(file_, frame, SEEK_SET);
    if (reached < 0) {
        Note(std::string("the reader cannot seek: ") + sf_strerror(file_));
        frame = decoded_;
    }
    base_ = decoded_ = frame;
    exhausted_ = false;
}

bool TMediaPlayer::Worker::Feed()
{
    const std::size_t channels = std::size_t(info_.channels);
    const std::size_t capacity = decodeBuffer_.size() / channels;
    for (int i = 0; i < kBuffers && !exhausted_; ++i) {
        WAVEHDR& h = headers_[i];
        if (!WaveHeaderIsDone(h))
            continue;
        if (h.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(out_, &h, sizeof(WAVEHDR));
        const sf_count_t got = sf_readf_double(file_, decodeBuffer_.data(), sf_count_t(capacity));
        if (got < sf_count_t(capacity))
            exhausted_ = true;
        if (got <= 0)
            break;
        decoded_ += got;
        // Stereo: a mono file on both channels, a wider one by its first two.
        BYTE* out = data_[i].data();
        for (std::size_t f = 0; f < std::size_t(got); ++f) {
            const double* in = decodeBuffer_.data() + f * channels;
            const std::int32_t pair[2] = {ToInt32(in[0]), ToInt32(channels > 1 ? in[1] : in[0])};
            for (const std::int32_t v : pair) {
                if (sampleBits_ == 32) {
                    std::memcpy(out, &v, 4);
                    out += 4;
                } else {
                    const auto s = std::int16_t(v >> 16);
                    std::memcpy(out, &s, 2);
                    out += 2;
                }
            }
        }
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<LPSTR>(data_[i].data());
        h.dwBufferLength = DWORD(std::size_t(got) * 2 * sampleBits_ / 8);
        MMRESULT result = waveOutPrepareHeader(out_, &h, sizeof(WAVEHDR));
        if (result == MMSYSERR_NOERROR)
            result = waveOutWrite(out_, &h, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) {
            h.dwFlags |= WHDR_DONE;
            Fail("The output device stopped playing: " + WaveOutText(result), false);
            return false;
        }
    }
    return true;
}

std::int64_t TMediaPlayer::Worker::Position() const
{
    if (out_ == nullptr)
        return base_;
    WAVEPOSITION where{};
    if (waveOutGetPlayPosition(out_, &where) != MMSYSERR_NOERROR)
        return base_;
    return std::min<std::int64_t>(decoded_, base_ + std::int64_t(where.framesTaken));
}

bool TMediaPlayer::Worker::AnyQueued() const
{
    return std::any_of(std::begin(headers_), std::end(headers_), [](const WAVEHDR& h) { return !WaveHeaderIsDone(h); });
}

// ------------------------------------------------------------------ player --

TMediaPlayer::TMediaPlayer(TComponent* owner) : TComponent(owner) {}

// The worker's thread ends before the player's fields go.
TMediaPlayer::~TMediaPlayer() { FWorker.reset(); }

TMediaPlayer::Worker& TMediaPlayer::Ensure()
{
    if (!FWorker) {
        FWorker = std::make_unique<Worker>(this);
        FWorker->Resume();
    }
    return *FWorker;
}

void TMediaPlayer::SetOutputDevice(UINT deviceId)
{
    FOutputDevice = deviceId;
    if (FWorker)
        FWorker->Ask([deviceId](Worker::Wanted& w) { w.device = deviceId; });
}

UINT TMediaPlayer::OutputDevice() const { return FOutputDevice; }

bool TMediaPlayer::Open()
{
    FErrorText.clear();
    FPlaying = false;
    FFileFailed = false;
    // A folder, a pipe or a device (a link to one too) is refused as what
    // it is, as the program's other readers do.
    const String reason = file_rules::UnreadableReason(FFileName, kNoSizeCap);
    if (!reason.empty()) {
        std::error_code error;
        const bool missing = !std::filesystem::exists(FFileName, error) && !error;
        FErrorText = missing ? "File not found: " + FFileName : "Cannot play " + FFileName + ": " + reason;
        FOpen = false;
        return false;
    }
    FOpen = true;
    const std::uint64_t generation = ++FFileGeneration;
    Ensure().Ask([&](Worker::Wanted& w) {
        w = Worker::Wanted{generation, FFileName, false, w.playGeneration, false, FOutputDevice, {}};
    });
    return true;
}

void TMediaPlayer::Close()
{
    FOpen = false;
    FPlaying = false;
    FFileFailed = false;
    FFileName.clear();
    FErrorText.clear();
    const std::uint64_t generation = ++FFileGeneration;
    if (FWorker)
        FWorker->Ask([generation](Worker::Wanted& w) {
            w = Worker::Wanted{generation, {}, false, w.playGeneration, false, w.device, {}};
        });
}

void TMediaPlayer::Play()
{
    if (!FOpen || FFileFailed)
        return;
    FPlaying = true;
    const std::uint64_t generation = ++FPlayGeneration;
    FWorker->Ask([generation](Worker::Wanted& w) {
        w.play = true;
        w.playGeneration = generation;
        w.release = false;
    });
}

void TMediaPlayer::Pause()
{
    if (!FOpen)
        return;
    FPlaying = false;
    FWorker->Ask([](Worker::Wanted& w) { w.play = false; });
}

void TMediaPlayer::Stop()
{
    if (!FOpen || FFileFailed)
        return;
    FPlaying = false;
    FWorker->Ask([](Worker::Wanted& w) {
        w.play = false;
        w.release = true;
        w.moves.push_back(kToStart);
    });
}

void TMediaPlayer::Step()
{
    if (FOpen && !FFileFailed)
        FWorker->Ask([](Worker::Wanted& w) { w.moves.push_back(1); });
}

void TMediaPlayer::Back()
{
    if (FOpen && !FFileFailed)
        FWorker->Ask([](Worker::Wanted& w) { w.moves.push_back(-1); });
}

std::int64_t TMediaPlayer::PositionMs() const { return FWorker && FOpen ? FWorker->PositionMs(FFileGeneration) : 0; }

std::int64_t TMediaPlayer::DurationMs() const { return FWorker && FOpen ? FWorker->DurationMs(FFileGeneration) : 0; }

bool TMediaPlayer::Busy() const { return FWorker && FWorker->Busy(); }

String TMediaPlayer::BackendTrail() const { return FWorker ? FWorker->Trail() : String("no file opened yet"); }

void TMediaPlayer::Ended(std::uint64_t playGeneration)
{
    if (playGeneration == FPlayGeneration)
        FPlaying = false;
}

void TMediaPlayer::Failed(std::uint64_t fileGeneration, const String& text, bool fileError)
{
    if (fileGeneration != FFileGeneration)
        return;
    FErrorText = text;
    FPlaying = false;
    FFileFailed = FFileFailed || fileError;
    if (OnError)
        OnError(this);
}
