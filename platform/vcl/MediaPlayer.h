#pragma once
// A media player component over the desktop's multimedia back-end: plays
// the sound and video files it decodes on the desktop's default output (not
// on the program's measuring devices), with video in a display control.
#include <cstdint>
#include <memory>

#include "vcl/Classes.h"
#include "vcl/Controls.h"

class TMediaPlayer : public TComponent {
public:
    explicit TMediaPlayer(TComponent* owner);
    ~TMediaPlayer() override;

    // The control that shows video (and nothing for sound files).
    void SetDisplay(TWinControl* display);
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& name) { FFileName = name; }
    // Loads FileName; playing starts with Play. False when there is no file
    // of that name (ErrorText says why); a file the back-end cannot decode
    // reports its error through OnError once it has tried.
    bool Open();
    // Releases the file and forgets its error (the "eject" of the player).
    void Close();
    bool IsOpen() const { return FOpen; }
    void Play();
    void Pause();
    void Stop();
    // One second forward or back.
    void Step();
    void Back();
    std::int64_t PositionMs() const;
    // The file's length; 0 until the back-end has read it.
    std::int64_t DurationMs() const;
    bool Playing() const;
    // The back-end's last error text; empty when there was none.
    const String& ErrorText() const { return FErrorText; }
    // What the back-end reported since the last Play (its file's states and
    // its own), oldest first: what a play that did not start went through.
    String BackendTrail() const;
    TNotifyEvent OnError;

private:
    struct Backend;
    Backend& Ensure();
    // Play's work, also for a start made again after the back-end stopped
    // on its own.
    void StartPlay();
    std::unique_ptr<Backend> FBackend;  // null until the first file is opened
    TWinControl* FDisplay = nullptr;
    String FFileName;
    String FErrorText;
    bool FOpen = false;
};
