#pragma once
// An output stream on a PulseAudio server, through the server's own client
// library, for the devices that go through the server ("pulse", and
// "default" where the server's ALSA plug-in takes it over).
//
// Through ALSA's plug-in the program learns of a stream that ran dry in the
// server only from the device's times, which wander by milliseconds. The
// server itself counts the silence it rendered for a dry stream, to the
// frame, and tells that count in its timing answer until play resumes. So
// while the stream is dry every write is followed by a question for the
// server's timing, and a write that comes late (the client's thread was held
// up, so the stream may have run dry before the server could say so) is
// preceded by one: on a sink that rewinds, play resumes as soon as the late
// data arrives, before a later question is answered. When the server says
// play has resumed, the last answer given while dry is the gap. It equals
// the silence a recording of the sink's monitor shows. The server tells
// where in the stream it ran dry: the gap comes before the frames written
// after that point, whatever the client wrote before the notice came. A
// sink that rewinds renders the stretch it still held (its latency) again
// with the late data, so a device behind it plays that much less silence
// than counted.
// Should no answer have come while dry (the server resumed before it
// answered), the gap is the time from the server's notice of the underrun
// to its notice of the restart, in frames.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/PcmFormat.h"
#include "win/MMSystem.h"

namespace audio {

// Where ALSA's configuration sends an ALSA device of the PulseAudio plug-in:
// the server (empty: the one the environment names, or the default one) and
// the sink (empty: the server's default sink).
struct PulseTarget {
    std::string server;
    std::string sink;
};
PulseTarget PulseTargetOf(const std::string& alsaDevice);

class PulseStreamClient {
public:
    // Fills `frames` frames of the stream's format at `pcm` (the server's
    // thread; real-time: copies only).
    using Period = void (*)(void* user, void* pcm, unsigned long frames);
    // The server's end (it went away, or dropped the stream), once.
    using Gone = void (*)(void* user);
    // The server's notice that the stream ran dry (it plays silence for it
    // from here), and, once play resumed, the frames of silence it played
    // and the stream's frame it played them before (counted from the
    // stream's start, in the periods `Period` filled; -1 where the server
    // does not tell).
    using Dry = void (*)(void* user);
    using Gap = void (*)(void* user, std::size_t frames, std::int64_t beforeFrame);

    PulseStreamClient() = default;
    ~PulseStreamClient() { Close(); }
    PulseStreamClient(const PulseStreamClient&) = delete;
    PulseStreamClient& operator=(const PulseStreamClient&) = delete;

    // Connects, and starts a stream that the server plays from a buffer of
    // `latency` seconds; `*granted` receives what the server granted.
    // MMSYSERR_NODRIVER when the server does not answer or refuses,
    // WAVERR_BADFORMAT for a format it does not take. Waits while the server
    // is stopped (the caller bounds the wait).
    MMRESULT Open(const PulseTarget& target, const PcmFormat& format, double latency, Period period, Gone gone, Dry dry,
                  Gap gap, void* user, double* granted);
    bool IsOpen() const { return mainloop_ != nullptr; }
    // Lets go of the stream and the connection at once, without waiting for
    // the server.
    void Close();

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnStarted(pa_stream* stream, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    void AskTiming();
    void TellGone();

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    PcmFormat format_;
    Period period_ = nullptr;
    Gone gone_ = nullptr;
    Dry onDry_ = nullptr;
    Gap gap_ = nullptr;
    void* user_ = nullptr;
    bool ready_ = false;   // the stream played; a failure after this is the server's end
    bool goneTold_ = false;
    // On the server's thread: the stream is dry since `dryNotice_`, and the
    // server's count of its silence (bytes) in the latest answer given while
    // dry, -1 before one came.
    bool dry_ = false;
    std::int64_t dryBytes_ = -1;
    std::int64_t dryAt_ = -1;  // the stream's frame where it ran dry, -1 unknown
    std::chrono::steady_clock::time_point dryNotice_;
    // The time of the latest write, and how long after it a write may find
    // the stream run dry.
    std::chrono::steady_clock::time_point lastWrite_;
    std::chrono::microseconds askBeforeWriteAfter_{20000};
};

}  // namespace audio
