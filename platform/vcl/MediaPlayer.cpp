#include "vcl/MediaPlayer.h"

#include <filesystem>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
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
};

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
                         FBackend->player.stop();
                         FErrorText = text.isEmpty() ? String("The file cannot be played.") : text.toStdString();
                         if (OnError)
                             OnError(this);
                     });
    // Starting the back-end while it still reads the file can leave it
    // saying it plays with its clock standing still (seen under load after
    // an eject and a reopen); so a play pressed then waits for the file.
    QObject::connect(&FBackend->player, &QMediaPlayer::mediaStatusChanged, &FBackend->context,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (!FBackend->playWhenLoaded || status == QMediaPlayer::LoadingMedia ||
                             status == QMediaPlayer::StalledMedia)
                             return;
                         FBackend->playWhenLoaded = false;
                         if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
                             status == QMediaPlayer::BufferedMedia)
                             FBackend->player.play();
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
    FBackend->player.stop();
    FBackend->player.setSource(QUrl());
    if (FBackend->video)
        FBackend->video->hide();
}

void TMediaPlayer::Play()
{
    if (!FOpen)
        return;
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
        FBackend->playWhenLoaded = true;
        return;
    }
    player.play();
}

void TMediaPlayer::Pause()
{
    if (!FOpen)
        return;
    FBackend->playWhenLoaded = false;
    FBackend->player.pause();
}

void TMediaPlayer::Stop()
{
    if (!FOpen)
        return;
    FBackend->playWhenLoaded = false;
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
