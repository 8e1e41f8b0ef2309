#pragma once
// A media player component for sound files: it decodes a file with the
// system's sound-file reader (WAV, AIFF, FLAC, Ogg, MPEG audio and the other
// formats the reader knows) and plays it on a wave-output device of the
// program's own, in stereo (a mono file on both channels, a file of more
// channels by its first two) at the file's own rate and level, whether the
// file holds integers or floating-point samples. Video is not played: a
// file the reader cannot decode reports the reader's reason through OnError.
//
// Threading: every call returns at once. A thread of the player's own opens
// the file and the device, decodes, and feeds and stops the device; the
// calls only leave it what they ask for, and it reports back (the file's
// length, its end, an error) through the GUI thread's event queue. The GUI
// thread never waits for that thread, except when the player is destroyed.
#include <cstdint>
#include <memory>

#include "vcl/Classes.h"
#include "win/MMSystem.h"

class TMediaPlayer : public TComponent {
public:
    explicit TMediaPlayer(TComponent* owner);
    ~TMediaPlayer() override;

    const String& FileName() const { return FFileName; }
    void SetFileName(const String& name) { FFileName = name; }
    // The wave-output device the file plays on (WAVE_MAPPER: the default
    // device). A change while a file plays or pauses moves it to the new
    // device at the place it has reached.
    void SetOutputDevice(UINT deviceId);
    UINT OutputDevice() const;
    // Opens FileName; playing starts with Play. False when there is no file
    // of that name, or the name is a folder, a pipe or a device (ErrorText
    // says which); a file the reader cannot decode reports its error
    // through OnError once the player's thread tried.
    bool Open();
    // Releases the file and the device and forgets the error (the "eject"
    // of the player).
    void Close();
    bool IsOpen() const { return FOpen; }
    // Plays from where the file stands; from its start when it had played
    // to its end.
    void Play();
    // Holds the file where it is; the device stays open.
    void Pause();
    // Back to the file's start; the device is released.
    void Stop();
    // One second forward or back (never before the start or past the end).
    void Step();
    void Back();
    // Where the file stands: the frames the device has taken, or the place
    // a step, back or stop asked for until the player's thread got there.
    std::int64_t PositionMs() const;
    // The file's length; 0 until the player's thread has read it.
    std::int64_t DurationMs() const;
    // Play was the last of play, pause, stop and eject, and neither the
    // file's end nor an error has come since.
    bool Playing() const { return FPlaying; }
    // True while the player's thread has not yet carried out every command
    // given so far (a command is carried out when the device has what it
    // asks for: the file opened, moved, queued, paused or let go).
    bool Busy() const;
    // The last error text (the reader's or the device's); empty when there
    // was none.
    const String& ErrorText() const { return FErrorText; }
    // What the player's thread did since the last Play, oldest first, and
    // where it stands now: for a report of a play that did not sound.
    String BackendTrail() const;
    TNotifyEvent OnError;

private:
    class Worker;
    // The worker is made with the first file opened and lives as long as
    // the player.
    Worker& Ensure();
    void Ended(std::uint64_t playGeneration);
    // A failure of the file (the reader's: playing it is not tried again)
    // or of the device.
    void Failed(std::uint64_t fileGeneration, const String& text, bool fileError);
    std::unique_ptr<Worker> FWorker;
    String FFileName;
    String FErrorText;
    UINT FOutputDevice = WAVE_MAPPER;
    bool FOpen = false;
    bool FPlaying = false;
    bool FFileFailed = false;
    std::uint64_t FFileGeneration = 0;
    std::uint64_t FPlayGeneration = 0;
};
