#include "audio/JackHost.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace audio {

namespace {

// The name the server shows for the program's clients (it adds a number
// when the name is taken).
constexpr const char* kClientName = "Korvelle";

void NoJackMessage(const char*) {}

// The audio ports of the client `device` with the given flag, in the
// server's order.
std::vector<std::string> PortsOf(jack_client_t* client, const std::string& device, unsigned long flag) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flag);
    if (ports == nullptr) return names;
    const std::string prefix = device + ":";
    for (const char** p = ports; *p != nullptr; ++p)
        if (std::strncmp(*p, prefix.c_str(), prefix.size()) == 0) names.emplace_back(*p);
    jack_free(ports);
    return names;
}

// Between JACK's floating-point samples and the stream's PCM, with the
// scales the program always had for these devices (full scale maps to the
// largest positive value; beyond it is clipped).
void FromFloat(const float* in, unsigned char* pcm, std::size_t frames, unsigned channel, const PcmFormat& f) {
    const std::size_t step = f.channels;
    switch (f.containerBits) {
    case 8:
        for (std::size_t i = 0; i < frames; ++i)
            pcm[i * step + channel] =
                static_cast<unsigned char>(std::clamp(static_cast<int>(in[i] * 127.0f), -128, 127) + 128);
        break;
    case 16: {
        auto* out = reinterpret_cast<std::int16_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i)
            out[i * step + channel] = static_cast<std::int16_t>(std::clamp(static_cast<int>(in[i] * 32767.0f), -32768, 32767));
        break;
    }
    default: {
        auto* out = reinterpret_cast<std::int32_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i)
            out[i * step + channel] =
                static_cast<std::int32_t>(std::clamp(static_cast<double>(in[i]) * 2147483647.0, -2147483648.0, 2147483647.0));
    }
    }
}

void ToFloat(const unsigned char* pcm, float* out, std::size_t frames, unsigned channel, const PcmFormat& f) {
    const std::size_t step = f.channels;
    switch (f.containerBits) {
    case 8:
        for (std::size_t i = 0; i < frames; ++i) out[i] = (static_cast<int>(pcm[i * step + channel]) - 128) / 128.0f;
        break;
    case 16: {
        const auto* in = reinterpret_cast<const std::int16_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i) out[i] = in[i * step + channel] / 32768.0f;
        break;
    }
    default: {
        const auto* in = reinterpret_cast<const std::int32_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(in[i * step + channel] / 2147483648.0);
    }
    }
}

}  // namespace

void QuietJack() {
    jack_set_error_function(&NoJackMessage);
    jack_set_info_function(&NoJackMessage);
}

JackLister::JackLister() {
    QuietJack();
    // The server refuses a new client that does not answer its first
    // messages within two seconds (its own bound), with a server error: the
    // server runs and answers, it is this process that was held up (a loaded
    // machine, a stop). Such a refusal is not the server's answer about its
    // devices, so the client is asked for again; one that cannot reach the
    // server at all is not. The tries are few, for a server that refuses
    // for another reason (its table of clients is full).
    for (int attempt = 0; attempt < kListerAttempts && client_ == nullptr; ++attempt) {
        jack_status_t status{};
        client_ = jack_client_open(kClientName, JackNoStartServer, &status);
        if ((status & JackServerError) == 0) break;
    }
}

JackLister::~JackLister() {
    if (client_ != nullptr) jack_client_close(client_);
}

JackListing JackLister::List() const {
    JackListing listing;
    if (client_ == nullptr) return listing;
    listing.rate = jack_get_sample_rate(client_);
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    if (ports == nullptr) return listing;
    for (const char** p = ports; *p != nullptr; ++p) {
        const std::string name = *p;
        const std::string owner = name.substr(0, name.find(':'));
        const jack_port_t* port = jack_port_by_name(client_, *p);
        if (port == nullptr) continue;
        const int flags = jack_port_flags(port);
        auto device = std::find_if(listing.devices.begin(), listing.devices.end(),
                                   [&](const JackDevice& d) { return d.name == owner; });
        if (device == listing.devices.end()) device = listing.devices.insert(device, JackDevice{owner});
        if (flags & JackPortIsOutput) ++device->inputs;
        if (flags & JackPortIsInput) ++device->outputs;
    }
    jack_free(ports);
    return listing;
}

MMRESULT JackStreamClient::Open(const std::string& device, bool input, const PcmFormat& format, Period period,
                                Gone gone, void* user) {
    Close();
    QuietJack();
    input_ = input;
    format_ = format;
    period_ = period;
    gone_ = gone;
    user_ = user;
    piece_.assign(static_cast<std::size_t>(kPieceFrames) * format.BlockAlign(), 0);
    jack_status_t status{};
    client_ = jack_client_open(kClientName, JackNoStartServer, &status);
    if (client_ == nullptr) return MMSYSERR_NODRIVER;
    const std::vector<std::string> theirs = PortsOf(client_, device, input ? JackPortIsOutput : JackPortIsInput);
    MMRESULT result = MMSYSERR_NOERROR;
    if (theirs.empty())
        result = MMSYSERR_NODRIVER;
    else if (jack_get_sample_rate(client_) != format.sampleRate || theirs.size() < format.channels || format.channels > 2)
        result = WAVERR_BADFORMAT;
    for (unsigned c = 0; result == MMSYSERR_NOERROR && c < format.channels; ++c) {
        const std::string name = (input ? "in_" : "out_") + std::to_string(c + 1);
        ports_[c] = jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                       input ? JackPortIsInput : JackPortIsOutput, 0);
        if (ports_[c] == nullptr) result = MMSYSERR_ERROR;
    }
    if (result == MMSYSERR_NOERROR) {
        jack_set_process_callback(client_, &OnProcess, this);
        jack_set_xrun_callback(client_, &OnXrun, this);
        jack_on_info_shutdown(client_, &OnShutdown, this);
        if (jack_activate(client_) != 0) result = MMSYSERR_NODRIVER;
    }
    for (unsigned c = 0; result == MMSYSERR_NOERROR && c < format.channels; ++c) {
        const char* ours = jack_port_name(ports_[c]);
        const int e = input ? jack_connect(client_, theirs[c].c_str(), ours) : jack_connect(client_, ours, theirs[c].c_str());
        if (e != 0 && e != EEXIST) result = MMSYSERR_ERROR;
    }
    if (result != MMSYSERR_NOERROR) Close();
    return result;
}

void JackStreamClient::Close() {
    if (client_ == nullptr) return;
    jack_client_close(client_);
    client_ = nullptr;
    ports_[0] = ports_[1] = nullptr;
}

// Real-time: converts and hands over only.
int JackStreamClient::OnProcess(jack_nframes_t frames, void* self) {
    auto* me = static_cast<JackStreamClient*>(self);
    const PcmFormat& f = me->format_;
    float* buffers[2] = {};
    for (unsigned c = 0; c < f.channels; ++c)
        buffers[c] = static_cast<float*>(jack_port_get_buffer(me->ports_[c], frames));
    bool xrun = me->xrun_.exchange(false, std::memory_order_relaxed);
    for (jack_nframes_t done = 0; done < frames;) {
        const std::size_t n = std::min<std::size_t>(frames - done, kPieceFrames);
        unsigned char* pcm = me->piece_.data();
        if (me->input_) {
            for (unsigned c = 0; c < f.channels; ++c) FromFloat(buffers[c] + done, pcm, n, c, f);
            me->period_(me->user_, pcm, n, xrun);
        } else {
            me->period_(me->user_, pcm, n, xrun);
            for (unsigned c = 0; c < f.channels; ++c) ToFloat(pcm, buffers[c] + done, n, c, f);
        }
        xrun = false;
        done += static_cast<jack_nframes_t>(n);
    }
    return 0;
}

int JackStreamClient::OnXrun(void* self) {
    static_cast<JackStreamClient*>(self)->xrun_.store(true, std::memory_order_relaxed);
    return 0;
}

void JackStreamClient::OnShutdown(jack_status_t, const char*, void* self) {
    auto* me = static_cast<JackStreamClient*>(self);
    me->gone_(me->user_);
}

}  // namespace audio
