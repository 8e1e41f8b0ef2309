#include "vcl/MediaPlayer.h"

#include <filesystem>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWidget>

struct TMediaPlayer::Backend {
    QObject context;
    QAudioOutput audio;
    QMediaPlayer player;
    QVideoWidget* video = nullptr;  // owned by the display's widget
    // Play was pressed while the file was still loading: it starts once
    // the back-end has read the file (or never, if it cannot).
    bool playWhenLoaded = false;
    // Play was pressed and neither pause, stop, eject, an error nor the
    // file's end has come since; `restarts` counts the starts made again
    // after the back-end stopped on its own.
    bool wantPlay = false;
    int restarts = 0;
    // BackendTrail's text, kept short: the latest reports only.
    std::string trail;
    void Note(const std::string& what)
    {
        trail += (trail.empty() ? "" : ", ") + what;
        if (trail.size() > 2000)
            trail.erase(0, trail.size() - 2000);
    }
};

namespace {
// Starts the back-end made to stop on its own before a file's end, up to
// this many times for one press of Play.
constexpr int kMaxRestarts = 3;
// A stop closer than this to the file's end is its end.
constexpr qint64 kEndRoomMs = 250;
}  // namespace

TMediaPlayer::TMediaPlayer(TComponent* owner) : TComponent(owner) {}

TMediaPlayer::~TMediaPlayer()
{
    if (!FBackend)
        return;
    FBackend->player.stop();
    FBackend->player.setVideoOutput(nullptr);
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
    QObject::connect(&FBackend->player, &QMediaPlayer::errorOccurred, &FBackend->context,
                     [this](QMediaPlayer::Error error, const QString& text) {
                         if (error == QMediaPlayer::NoError)
                             return;
                         // The back-end can stay in its playing state after
                         // an error; nothing plays, so it must not say so.
                         FBackend->playWhenLoaded = false;
                         FBackend->wantPlay = false;
                         FBackend->player.stop();
                         FErrorText = text.isEmpty() ? String("The file cannot be played.") : text.toStdString();
                         if (OnError)
                             OnError(this);
                     });
    // Starting the back-end while it still reads the file can leave it
    // saying it plays with its clock standing still (seen under load after
    // an eject and a reopen); so a play pressed then waits for the file.
    // The back-end reports what it did to the file's earlier loads late, so
    // a status of no file or of its end while it loads again is not taken
    // as the outcome: only a loaded file starts, and only an error cancels.
    QObject::connect(&FBackend->player, &QMediaPlayer::mediaStatusChanged, &FBackend->context,
                     [this](QMediaPlayer::MediaStatus status) {
                         FBackend->Note("file " + std::to_string(int(status)));
                         if (!FBackend->playWhenLoaded)
                             return;
                         if (status == QMediaPlayer::InvalidMedia) {
                             FBackend->playWhenLoaded = false;
                         } else if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
                                    status == QMediaPlayer::BufferedMedia) {
                             FBackend->playWhenLoaded = false;
                             FBackend->player.play();
                         }
                     });
    // Under load the back-end has been seen to stop on its own at the very
    // start of a file after an eject and a reopen, with no error: nothing
    // was heard though Play was pressed. A stop nobody asked for before the
    // file's end starts the file again, a few times at most.
    QObject::connect(&FBackend->player, &QMediaPlayer::playbackStateChanged, &FBackend->context,
                     [this](QMediaPlayer::PlaybackState state) {
                         Backend& b = *FBackend;
                         b.Note("player " + std::to_string(int(state)) + " at " + std::to_string(b.player.position()));
                         if (state != QMediaPlayer::StoppedState || !b.wantPlay || b.playWhenLoaded || !FOpen)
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
                         ++b.restarts;
                         QTimer::singleShot(0, &b.context, [this] {
                             if (FBackend->wantPlay && FOpen && !Playing())
                                 StartPlay();
                         });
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
    Ensure().player.setSource(QUrl::fromLocalFile(QString::fromStdString(FFileName)));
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
    FBackend->playWhenLoaded = false;
    FBackend->wantPlay = false;
    FBackend->player.stop();
    FBackend->player.setSource(QUrl());
    if (FBackend->video)
        FBackend->video->hide();
}

void TMediaPlayer::Play()
{
    if (!FOpen)
        return;
    FBackend->wantPlay = true;
    FBackend->restarts = 0;
    FBackend->trail = "play";
    StartPlay();
}

String TMediaPlayer::BackendTrail() const
{
    if (!FBackend)
        return "no back-end";
    return FBackend->trail + "; now file " + std::to_string(int(FBackend->player.mediaStatus())) + ", player " +
           std::to_string(int(FBackend->player.playbackState())) + ", " + std::to_string(FBackend->restarts) +
           " restarts" + (FBackend->playWhenLoaded ? ", waiting for the file" : "") +
           " (file: 0 none, 1 loading, 2 loaded, 3 stalled, 4 buffering, 5 buffered, 6 end, 7 invalid; player: 0 "
           "stopped, 1 playing, 2 paused)";
}

void TMediaPlayer::StartPlay()
{
    QMediaPlayer& player = FBackend->player;
    if (player.playbackState() == QMediaPlayer::StoppedState &&
        (player.position() == 0 || player.mediaStatus() == QMediaPlayer::EndOfMedia)) {
        // A file left loaded but stopped loses the time it waited from the
        // start of its sound when it plays (the back-end's clock runs on and
        // the output skips to catch up); loaded afresh, it plays whole.
        const QUrl source = player.source();
        player.setSource(QUrl());
        player.setSource(source);
    }
    if (player.mediaStatus() == QMediaPlayer::LoadingMedia) {
        FBackend->Note("waits for the file");
        FBackend->playWhenLoaded = true;
        return;
    }
    FBackend->Note("starts");
    player.play();
}

void TMediaPlayer::Pause()
{
    if (!FOpen)
        return;
    FBackend->playWhenLoaded = false;
    FBackend->wantPlay = false;
    FBackend->player.pause();
}

void TMediaPlayer::Stop()
{
    if (!FOpen)
        return;
    FBackend->playWhenLoaded = false;
    FBackend->wantPlay = false;
    FBackend->player.stop();
}

void TMediaPlayer::Step()
{
    if (FOpen)
        FBackend->player.setPosition(FBackend->player.position() + 1000);
}

void TMediaPlayer::Back()
{
    if (FOpen)
        FBackend->player.setPosition(std::max<qint64>(0, FBackend->player.position() - 1000));
}

std::int64_t TMediaPlayer::PositionMs() const { return FBackend ? FBackend->player.position() : 0; }

std::int64_t TMediaPlayer::DurationMs() const { return FBackend && FOpen ? FBackend->player.duration() : 0; }

bool TMediaPlayer::Playing() const
{
    return FBackend && (FBackend->playWhenLoaded || FBackend->player.playbackState() == QMediaPlayer::PlayingState);
}
