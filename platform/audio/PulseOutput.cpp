#include "audio/PulseOutput.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

constexpr char kClientName[] = "Korvelle";

// A string of a device's definition. One that names an argument of the
// definition ("$DEVICE") stands for that argument's default, since the
// device is opened by its bare name.
std::string ConfigString(snd_config_t* pcm, const char* key) {
    snd_config_t* node = nullptr;
    const char* value = nullptr;
    if (snd_config_search(pcm, key, &node) < 0 || snd_config_get_string(node, &value) < 0 || value == nullptr)
        return {};
    if (value[0] != '$') return value;
    const std::string argument = std::string("@args.") + (value + 1) + ".default";
    if (snd_config_search(pcm, argument.c_str(), &node) < 0 || snd_config_get_string(node, &value) < 0 ||
        value == nullptr || value[0] == '$')
        return {};
    return value;
}

bool SampleSpecOf(const PcmFormat& f, pa_sample_spec* sampleSpec) {
    switch (f.containerBits) {
        case 8: sampleSpec->format = PA_SAMPLE_U8; break;
        case 16: sampleSpec->format = PA_SAMPLE_S16LE; break;
        // 24 valid bits sit in the upper bytes of their 32-bit slot: to the
        // server that is a 32-bit sample.
        case 32: sampleSpec->format = PA_SAMPLE_S32LE; break;
        default: return false;
    }
    sampleSpec->rate = f.sampleRate;
    sampleSpec->channels = static_cast<std::uint8_t>(f.channels);
    return pa_sample_spec_valid(sampleSpec) != 0;
}

// The client library's thread serves the server's requests for data: at
// the normal priority a loaded machine held it up for seconds, the server
// ran dry and the stream looked gone. It asks for the lowest real-time
// priority, as the program's other sound threads do (quietly refused where
// the system does not allow it).
void RaiseToRealTime(pa_threaded_mainloop*, void*) {
    sched_param lowest{};
    lowest.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &lowest);
}

}  // namespace

PulseTarget PulseTargetOf(const std::string& alsaDevice) {
    PulseTarget target;
    if (snd_config_update() < 0 || snd_config == nullptr) return target;
    snd_config_t* pcm = nullptr;
    const std::string key = "pcm." + alsaDevice;
    if (snd_config_search(snd_config, key.c_str(), &pcm) < 0 || ConfigString(pcm, "type") != "pulse") return target;
    target.server = ConfigString(pcm, "server");
    target.sink = ConfigString(pcm, "device");
    return target;
}

MMRESULT PulseStreamClient::Open(const PulseTarget& target, const PcmFormat& format, double latency, Period period,
                                 Gone gone, Dry dry, Gap gap, void* user, double* granted) {
    Close();
    format_ = format;
    period_ = period;
    gone_ = gone;
    onDry_ = dry;
    gap_ = gap;
    user_ = user;
    ready_ = goneTold_ = dry_ = false;
    dryBytes_ = -1;
    pa_sample_spec sampleSpec{};
    if (!SampleSpecOf(format, &sampleSpec)) return WAVERR_BADFORMAT;
    pa_channel_map map{};
    pa_channel_map_init_auto(&map, sampleSpec.channels, PA_CHANNEL_MAP_ALSA);

    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_ == nullptr) return MMSYSERR_NOMEM;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), kClientName);
    if (context_ == nullptr) {
        Close();
        return MMSYSERR_NOMEM;
    }
    pa_context_set_state_callback(context_, &OnContextState, this);
    pa_threaded_mainloop_lock(mainloop_);
    MMRESULT result = MMSYSERR_NOERROR;
    if (pa_threaded_mainloop_start(mainloop_) >= 0)
        pa_threaded_mainloop_once_unlocked(mainloop_, &RaiseToRealTime, nullptr);
    else
        result = MMSYSERR_NODRIVER;
    if (result != MMSYSERR_NOERROR ||
        pa_context_connect(context_, target.server.empty() ? nullptr : target.server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0)
        result = MMSYSERR_NODRIVER;
    while (result == MMSYSERR_NOERROR && pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) result = MMSYSERR_NODRIVER;
        else pa_threaded_mainloop_wait(mainloop_);
    }
    if (result == MMSYSERR_NOERROR) {
        stream_ = pa_stream_new(context_, "Korvelle output", &sampleSpec, &map);
        if (stream_ == nullptr) result = MMSYSERR_ERROR;
    }
    if (result == MMSYSERR_NOERROR) {
        pa_stream_set_state_callback(stream_, &OnStreamState, this);
        pa_stream_set_write_callback(stream_, &OnWrite, this);
        pa_stream_set_underflow_callback(stream_, &OnUnderflow, this);
        pa_stream_set_started_callback(stream_, &OnStarted, this);
        // The server asks for more each 20 ms of play, so its buffer stays
        // near full and each refill after a hold-up is small.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(latency * 1e6), &sampleSpec));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(20000, &sampleSpec));
        attr.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, target.sink.empty() ? nullptr : target.sink.c_str(), &attr,
                                       PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
            result = MMSYSERR_NODRIVER;
    }
    while (result == MMSYSERR_NOERROR && pa_stream_get_state(stream_) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
            result = pa_context_errno(context_) == PA_ERR_NOTSUPPORTED || pa_context_errno(context_) == PA_ERR_INVALID
                         ? WAVERR_BADFORMAT
                         : MMSYSERR_NODRIVER;
        else
            pa_threaded_mainloop_wait(mainloop_);
    }
    if (result == MMSYSERR_NOERROR) {
        ready_ = true;
        const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream_);
        const pa_usec_t buffer = got != nullptr ? pa_bytes_to_usec(got->tlength, &sampleSpec) : 0;
        if (got != nullptr && granted != nullptr) *granted = static_cast<double>(buffer) / 1e6;
        // The server asks for data each 20 ms: a wait for half its buffer
        // is no longer a refill on time.
        askBeforeWriteAfter_ = std::chrono::microseconds(std::max<pa_usec_t>(buffer / 2, 20000));
        lastWrite_ = std::chrono::steady_clock::now();
    }
    pa_threaded_mainloop_unlock(mainloop_);
    if (result != MMSYSERR_NOERROR) Close();
    return result;
}

void PulseStreamClient::Close() {
    if (mainloop_ == nullptr) return;
    pa_threaded_mainloop_lock(mainloop_);
    if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_set_started_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
}

void PulseStreamClient::TellGone() {
    if (!ready_ || goneTold_) return;
    goneTold_ = true;
    gone_(user_);
}

void PulseStreamClient::OnContextState(pa_context* context, void* self) {
    auto* me = static_cast<PulseStreamClient*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) me->TellGone();
    pa_threaded_mainloop_signal(me->mainloop_, 0);
}

void PulseStreamClient::OnStreamState(pa_stream* stream, void* self) {
    auto* me = static_cast<PulseStreamClient*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) me->TellGone();
    pa_threaded_mainloop_signal(me->mainloop_, 0);
}

// The server's thread: fills what the server asks for straight in its own
// buffer.
void PulseStreamClient::OnWrite(pa_stream* stream, std::size_t bytes, void* self) {
    auto* me = static_cast<PulseStreamClient*>(self);
    const std::size_t block = me->format_.BlockAlign();
    while (bytes >= block) {
        void* data = nullptr;
        std::size_t n = bytes;
        if (pa_stream_begin_write(stream, &data, &n) < 0 || data == nullptr || n < block) return;
        n -= n % block;
        me->period_(me->user_, data, n / block);
        // A write this late may end a dry spell the server has not told of
        // yet. On a sink that rewinds, play resumes the moment the data
        // arrives, before an answer to any later question could come, so
        // the server's count of the silence is asked for just before it.
        // A server held up between its answer and the data can render one
        // more block of silence first, which no answer tells: on a loaded
        // machine the count may fall short by that block.
        const auto now = std::chrono::steady_clock::now();
        if (me->dry_ || now - me->lastWrite_ > me->askBeforeWriteAfter_) me->AskTiming();
        me->lastWrite_ = now;
        if (pa_stream_write(stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= n;
    }
    if (me->dry_) me->AskTiming();
}

void PulseStreamClient::AskTiming() {
    if (pa_operation* o = pa_stream_update_timing_info(stream_, &OnTiming, this); o != nullptr) pa_operation_unref(o);
}

void PulseStreamClient::OnUnderflow(pa_stream* stream, void* self) {
    auto* me = static_cast<PulseStreamClient*>(self);
    me->dry_ = true;
    me->dryBytes_ = -1;
    // Where the server ran out of the stream's data: the gap comes before
    // the frames written after that point.
    const std::int64_t index = pa_stream_get_underflow_index(stream);
    me->dryAt_ = index >= 0 ? index / static_cast<std::int64_t>(me->format_.BlockAlign()) : -1;
    me->dryNotice_ = std::chrono::steady_clock::now();
    me->onDry_(me->user_);
    me->AskTiming();
}

// An answer given while the stream was dry counts the silence so far (the
// server resets the count as play resumes).
void PulseStreamClient::OnTiming(pa_stream* stream, int success, void* self) {
    auto* me = static_cast<PulseStreamClient*>(self);
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (success && timing != nullptr && me->dry_ && !timing->playing)
        me->dryBytes_ = static_cast<std::int64_t>(timing->since_underrun);
}

void PulseStreamClient::OnStarted(pa_stream*, void* self) {
    auto* me = static_cast<PulseStreamClient*>(self);
    if (!me->dry_) return;
    me->dry_ = false;
    const std::size_t block = me->format_.BlockAlign();
    std::size_t frames = 0;
    if (me->dryBytes_ >= 0) {
        frames = static_cast<std::size_t>(me->dryBytes_) / block;
    } else {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - me->dryNotice_).count();
        frames = static_cast<std::size_t>(seconds * me->format_.sampleRate + 0.5);
    }
    if (frames > 0) me->gap_(me->user_, frames, me->dryAt_);
}

}  // namespace audio
