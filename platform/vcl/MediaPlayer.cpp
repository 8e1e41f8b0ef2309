#include "vcl/MediaPlayer.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWidget>

namespace {
// Starts the back-end made to stop on its own before a file's end, up to
// this many times for one press of Play.
constexpr int kMaxRestarts = 4;
// A stop closer than this to the file's end is its end.
constexpr qint64 kEndRoomMs = 250;
// How long a load waits for an output after the back-end said it loaded.
constexpr int kNoOutputMs = 3000;

// Restart: Play again after the back-end stopped on its own; MoveTo and
// Start: the move and the play of a file just loaded afresh for them.
enum class Command { Open, Close, Play, Restart, MoveTo, Start, Pause, Stop, Step, Back };
}  // namespace

// The back-end reads a file on a streaming thread of its own, and while it
// does, that thread and a call of the GUI thread into the back-end (a new
// source, a stop, a seek) can each hold what the other waits for: the whole
// program froze so. So the back-end is handed nothing while a file loads:
// the commands wait in a queue, in their order, and run once the load has
// come to an end (the file loaded, or refused).
struct TMediaPlayer::Queued {
    int command;        // a Command
    int generation;     // the file it was given for
    String file = {};   // of Open
    qint64 atMs = 0;    // of MoveTo
};

struct TMediaPlayer::Backend {
    // What the player's own handlers are bound to: gone with the player
    // component, even when the back-end outlives it.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    QAudioOutput audio;
    QMediaPlayer player;
    QPointer<QVideoWidget> video;  // owned by the display's widget
    std::deque<Queued> queue;
    // A source was handed over and its load has not come to an end: the
    // back-end has neither refused it nor both said it loaded it and
    // connected an output to its decoder (the status alone has come
    // before the decoder's streaming thread was through).
    bool loading = false;
    bool loadedSaid = false;
    bool outputConnected = false;
    int loads = 0;  // counts the sources handed over
    void LoadEnds() { loading = loadedSaid = outputConnected = false; }
    // Every Open and Close starts a new one: a command given for one file
    // is not carried out on the next.
    int generation = 0;
    // Play was pressed and neither pause, stop, eject, an error nor the
    // file's end has come since; `restarts` counts the starts made again
    // after the back-end stopped on its own.
    bool wantPlay = false;
    int restarts = 0;
    bool restartDue = false;  // one waits for its time
    // BackendTrail's text, kept short: the latest reports only.
    std::string trail;
    void Note(const std::string& what)
    {
        trail += (trail.empty() ? "" : ", ") + what;
        if (trail.size() > 2000)
            trail.erase(0, trail.size() - 2000);
    }
    // Hands a source over; the queue waits until its load has ended.
    void Load(const QUrl& source)
    {
        LoadEnds();
        ++loads;
        loading = !source.isEmpty();
        player.setSource(source);
        // An empty source, or one refused at once, loads nothing.
        if (player.mediaStatus() != QMediaPlayer::LoadingMedia)
            loading = false;
    }
};

TMediaPlayer::TMediaPlayer(TComponent* owner) : TComponent(owner) {}

TMediaPlayer::~TMediaPlayer()
{
    if (!FBackend)
        return;
    Backend* backend = FBackend.release();
    backend->context.reset();
    if (backend->video)
        QObject::disconnect(&backend->player, nullptr, backend->video, nullptr);
    backend->queue.clear();
    const auto release = [backend] {
        QVideoWidget* video = backend->video;
        backend->player.stop();
        backend->player.setVideoOutput(nullptr);
        delete backend;
        delete video;  // null, or the one taken from the display below
    };
    if (!backend->loading) {
        backend->video = nullptr;  // the display's own
        release();
        return;
    }
    // A file still loads: the back-end is let go of once that has ended,
    // on the GUI thread's next turn, with its video widget, which leaves
    // the display that goes with the window.
    if (backend->video) {
        backend->video->hide();
        backend->video->setParent(nullptr);
    }
    const auto settled = [backend, release](bool refused) {
        if (!backend->loading || !(refused || (backend->loadedSaid && backend->outputConnected)))
            return;
        backend->LoadEnds();
        QMetaObject::invokeMethod(qApp, release, Qt::QueuedConnection);
    };
    QObject::connect(&backend->player, &QMediaPlayer::mediaStatusChanged, qApp,
                     [backend, settled](QMediaPlayer::MediaStatus status) {
                         backend->loadedSaid = backend->loadedSaid || status == QMediaPlayer::LoadedMedia;
                         settled(status == QMediaPlayer::InvalidMedia);
                     });
    const auto outputConnected = [backend, settled](bool connected) {
        backend->outputConnected = backend->outputConnected || connected;
        settled(false);
    };
    QObject::connect(&backend->player, &QMediaPlayer::hasAudioChanged, qApp, outputConnected, Qt::QueuedConnection);
    QObject::connect(&backend->player, &QMediaPlayer::hasVideoChanged, qApp, outputConnected, Qt::QueuedConnection);
}

void TMediaPlayer::SetDisplay(TWinControl* display) { FDisplay = display; }

// The back-end connects to the desktop's sound service, so it is made when
// the first file is opened, not with the window.
TMediaPlayer::Backend& TMediaPlayer::Ensure()
{
    if (FBackend)
        return *FBackend;
    FBackend = std::make_unique<Backend>();
    FBackend->player.setAudioOutput(&FBackend->audio);
    QObject::connect(&FBackend->player, &QMediaPlayer::errorOccurred, FBackend->context.get(),
                     [this](QMediaPlayer::Error error, const QString& text) {
                         if (error == QMediaPlayer::NoError)
                             return;
                         Backend& b = *FBackend;
                         b.Note("error");
                         // The back-end can stay in its playing state after
                         // an error; nothing plays, so it must not say so.
                         b.wantPlay = false;
                         const bool wasLoading = b.loading;
                         b.LoadEnds();
                         if (!wasLoading)
                             b.player.stop();
                         FErrorText = text.isEmpty() ? String("The file cannot be played.") : text.toStdString();
                         RunQueueLater();
                         if (OnError)
                             OnError(this);
                     });
    // A load ends when the file is loaded or refused. A status of no file,
    // of its end or of buffering that comes while a file loads is the
    // back-end's late report of what came before, not the outcome.
    QObject::connect(&FBackend->player, &QMediaPlayer::mediaStatusChanged, FBackend->context.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         Backend& b = *FBackend;
                         b.Note("file " + std::to_string(int(status)));
                         if (!b.loading)
                             return;
                         if (status == QMediaPlayer::LoadedMedia && !b.loadedSaid) {
                             b.loadedSaid = true;
                             // A file without sound or picture connects no
                             // output: its load ends a while after the status.
                             QTimer::singleShot(kNoOutputMs, b.context.get(), [this, load = b.loads] {
                                 Backend& late = *FBackend;
                                 if (late.loading && late.loads == load) {
                                     late.LoadEnds();
                                     RunQueue();
                                 }
                             });
                         }
                         if (status == QMediaPlayer::InvalidMedia || (b.loadedSaid && b.outputConnected)) {
                             b.LoadEnds();
                             RunQueueLater();
                         }
                     });
    // Reported from the decoder's streaming thread once it has connected
    // an output, so it arrives here queued, after that work.
    const auto outputConnected = [this](bool connected) {
        Backend& b = *FBackend;
        if (!connected || !b.loading)
            return;
        b.Note("output");
        b.outputConnected = true;
        if (b.loadedSaid) {
            b.LoadEnds();
            RunQueueLater();
        }
    };
    QObject::connect(&FBackend->player, &QMediaPlayer::hasAudioChanged, FBackend->context.get(), outputConnected,
                     Qt::QueuedConnection);
    QObject::connect(&FBackend->player, &QMediaPlayer::hasVideoChanged, FBackend->context.get(), outputConnected,
                     Qt::QueuedConnection);
    // Under load the back-end has been seen to stop on its own at the very
    // start of a file after an eject and a reopen, with no error: nothing
    // was heard though Play was pressed; and under load, a file just loaded
    // afresh and started has reported its end at 0 ms, three times running
    // when started again at once. A stop nobody asked for before the file's
    // end starts the file again, a few times at most, each after a longer
    // wait (0.1, 0.2, 0.4, 0.8 s) for the machine to catch up.
    QObject::connect(&FBackend->player, &QMediaPlayer::playbackStateChanged, FBackend->context.get(),
                     [this](QMediaPlayer::PlaybackState state) {
                         Backend& b = *FBackend;
                         b.Note("player " + std::to_string(int(state)) + " at " + std::to_string(b.player.position()));
                         if (state != QMediaPlayer::StoppedState || !b.wantPlay || b.loading || b.restartDue ||
                             !b.queue.empty() || !FOpen)
                             return;
                         const qint64 length = b.player.duration();
                         if (length > 0 && b.player.position() >= length - kEndRoomMs) {
                             b.wantPlay = false;  // the file's own end
                             return;
                         }
                         if (b.restarts >= kMaxRestarts) {
                             b.wantPlay = false;
                             return;
                         }
                         b.restartDue = true;
                         QTimer::singleShot(100 << b.restarts, b.context.get(), [this] {
                             Backend& due = *FBackend;
                             due.restartDue = false;
                             due.queue.push_back({int(Command::Restart), due.generation});
                             RunQueue();
                         });
                         ++b.restarts;
                     });
    if (QWidget* host = FDisplay ? FDisplay->Widget() : nullptr) {
        auto* video = new QVideoWidget(host);
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(video);
        video->hide();
        FBackend->video = video;
        FBackend->player.setVideoOutput(video);
        QObject::connect(&FBackend->player, &QMediaPlayer::hasVideoChanged, video,
                         [video](bool hasVideo) { video->setVisible(hasVideo); });
    }
    return *FBackend;
}

bool TMediaPlayer::Open()
{
    FErrorText.clear();
    std::error_code error;
    if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName, error)) {
        FErrorText = "File not found: " + FFileName;
        FOpen = false;
        return false;
    }
    Backend& b = Ensure();
    ++b.generation;
    b.wantPlay = false;
    Enqueue(int(Command::Open), FFileName);
    FOpen = true;
    return true;
}

void TMediaPlayer::Close()
{
    FOpen = false;
    FFileName.clear();
    FErrorText.clear();
    if (!FBackend)
        return;
    ++FBackend->generation;
    FBackend->wantPlay = false;
    Enqueue(int(Command::Close));
}

void TMediaPlayer::Play()
{
    if (!FOpen)
        return;
    FBackend->wantPlay = true;
    FBackend->restarts = 0;
    FBackend->trail = "play";
    Enqueue(int(Command::Play));
}

void TMediaPlayer::Pause()
{
    if (!FOpen)
        return;
    FBackend->wantPlay = false;
    Enqueue(int(Command::Pause));
}

void TMediaPlayer::Stop()
{
    if (!FOpen)
        return;
    FBackend->wantPlay = false;
    Enqueue(int(Command::Stop));
}

void TMediaPlayer::Step()
{
    if (FOpen)
        Enqueue(int(Command::Step));
}

void TMediaPlayer::Back()
{
    if (FOpen)
        Enqueue(int(Command::Back));
}

void TMediaPlayer::Enqueue(int command, const String& file)
{
    Backend& b = *FBackend;
    b.queue.push_back({command, b.generation, file});
    RunQueue();
}

void TMediaPlayer::RunQueueLater()
{
    // Not from inside the back-end's own report: it is still handling it.
    QTimer::singleShot(0, FBackend->context.get(), [this] { RunQueue(); });
}

void TMediaPlayer::RunQueue()
{
    Backend& b = *FBackend;
    while (!b.loading && !b.queue.empty()) {
        const Queued next = b.queue.front();
        b.queue.pop_front();
        Carry(next);
    }
}

void TMediaPlayer::Carry(const Queued& queued)
{
    Backend& b = *FBackend;
    QMediaPlayer& player = b.player;
    const auto command = Command(queued.command);
    switch (command) {
    case Command::Open:
        b.Note("opens");
        b.Load(QUrl::fromLocalFile(QString::fromStdString(queued.file)));
        return;
    case Command::Close:
        b.Note("closes");
        player.stop();
        if (!player.source().isEmpty())
            b.Load(QUrl());
        if (b.video)
            b.video->hide();
        return;
    default:
        break;
    }
    // The rest acts on a file that is there: not on one closed or replaced
    // since, nor on one the back-end refused.
    if (queued.generation != b.generation || player.source().isEmpty() ||
        player.mediaStatus() == QMediaPlayer::InvalidMedia || player.mediaStatus() == QMediaPlayer::NoMedia)
        return;
    const bool playing = player.playbackState() == QMediaPlayer::PlayingState;
    switch (command) {
    case Command::Play:
    case Command::Restart:
        // A pause or stop pressed since has the last word.
        if (b.wantPlay && !playing)
            PlayFrom(player.mediaStatus() == QMediaPlayer::EndOfMedia ? 0 : player.position());
        return;
    case Command::MoveTo:
        player.setPosition(queued.atMs);
        return;
    case Command::Start:
        if (b.wantPlay && player.playbackState() != QMediaPlayer::PlayingState) {
            b.Note("starts");
            player.play();
        }
        return;
    case Command::Pause:
        player.pause();
        return;
    case Command::Stop:
        player.stop();
        return;
    case Command::Step:
    case Command::Back: {
        const qint64 to = command == Command::Step ? player.position() + 1000
                                                   : std::max<qint64>(0, player.position() - 1000);
        if (playing)
            PlayFrom(to);
        else
            player.setPosition(to);
        return;
    }
    default:
        return;
    }
}

String TMediaPlayer::BackendTrail() const
{
    if (!FBackend)
        return "no back-end";
    return FBackend->trail + "; now file " + std::to_string(int(FBackend->player.mediaStatus())) + ", player " +
           std::to_string(int(FBackend->player.playbackState())) + ", " + std::to_string(FBackend->restarts) +
           " restarts" + (FBackend->loading ? ", waiting for the file" : "") + ", " +
           std::to_string(FBackend->queue.size()) +
           " commands waiting (file: 0 none, 1 loading, 2 loaded, 3 stalled, 4 buffering, 5 buffered, 6 end, 7 "
           "invalid; player: 0 stopped, 1 playing, 2 paused)";
}

// The back-end is set playing only on a file it has just loaded, moved
// while it stood still. Started again on a file it had stopped or paused,
// its clock has run on meanwhile and its output skips the time waited; and
// moved while it played (soon after a resume, or a while after a start), it
// has gone on saying it played, its clock running, with nothing heard. So a
// play, and a step or back while playing, load the file afresh, move it
// while it is loaded and still, and start it.
void TMediaPlayer::PlayFrom(std::int64_t atMs)
{
    Backend& b = *FBackend;
    b.Note("loads afresh at " + std::to_string(atMs));
    const QUrl source = b.player.source();
    b.Load(QUrl());
    b.Load(source);
    if (!b.loading)
        return;  // refused: the error says why
    b.queue.push_front({int(Command::Start), b.generation});
    if (atMs > 0)
        b.queue.push_front({int(Command::MoveTo), b.generation, String(), atMs});
}

std::int64_t TMediaPlayer::PositionMs() const { return FBackend ? FBackend->player.position() : 0; }

std::int64_t TMediaPlayer::DurationMs() const { return FBackend && FOpen ? FBackend->player.duration() : 0; }

bool TMediaPlayer::Playing() const
{
    if (!FBackend || !FBackend->wantPlay)
        return false;
    const Backend& b = *FBackend;
    return b.loading || b.restartDue || !b.queue.empty() || b.player.playbackState() == QMediaPlayer::PlayingState;
}
