#include "audio/PortAudioBackend.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "audio/AlsaMixerBackend.h"
#include "audio/SpscRing.h"

namespace audio {

namespace {

// PortAudio is not thread-safe: every call outside a stream's callback goes
// through this lock.
std::mutex& PaLock() {
    static std::mutex m;
    return m;
}

// Sends the process's stderr to /dev/null while it lives. Libraries under
// PortAudio (JACK in particular) print their own complaints while probing.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

PaSampleFormat SampleFormatOf(const PcmFormat& f) {
    switch (f.containerBits) {
    case 8: return paUInt8;
    case 16: return paInt16;
    default: return paInt32;  // 24 valid bits sit in the upper bytes, as PortAudio's 32-bit samples do
    }
}

MMRESULT ResultOf(PaError e) {
    switch (e) {
    case paNoError: return MMSYSERR_NOERROR;
    case paInvalidDevice: return MMSYSERR_BADDEVICEID;
    case paDeviceUnavailable: return MMSYSERR_ALLOCATED;
    case paInsufficientMemory: return MMSYSERR_NOMEM;
    case paInvalidChannelCount:
    case paInvalidSampleRate:
    case paSampleFormatNotSupported:
    case paBadIODeviceCombination: return WAVERR_BADFORMAT;
    default: return MMSYSERR_ERROR;
    }
}

int AlsaCardOf(const char* name) {
    const char* hw = std::strstr(name, "(hw:");
    return hw != nullptr ? std::atoi(hw + 4) : -1;
}

PaStreamParameters ParametersFor(int paIndex, const PcmFormat& f, bool input) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(paIndex);
    PaStreamParameters p{};
    p.device = paIndex;
    p.channelCount = static_cast<int>(f.channels);
    p.sampleFormat = SampleFormatOf(f);
    p.suggestedLatency = info == nullptr ? 0.05 : (input ? info->defaultLowInputLatency : info->defaultLowOutputLatency);
    p.hostApiSpecificStreamInfo = nullptr;
    return p;
}

}  // namespace

// ------------------------------------------------------------------ stream --

class PortAudioBackend::Stream final : public DeviceStream {
public:
    Stream(CaptureQueue* capture, PlaybackQueue* playback, const std::atomic<DWORD>* volume)
        : capture_(capture), playback_(playback), volume_(volume),
          format_(capture != nullptr ? capture->Format() : playback->Format()),
          // About 40 ms of frames, at least 1024.
          ring_(std::max<std::size_t>(1024, format_.sampleRate / 25) * format_.BlockAlign()),
          scratch_(1024 * format_.BlockAlign()) {
        ++PortAudioBackend::Instance().openStreams_;
    }

    MMRESULT Open(int paIndex) {
        const PaStreamParameters params = ParametersFor(paIndex, format_, capture_ != nullptr);
        std::lock_guard lock(PaLock());
        PaError e = Pa_OpenStream(&stream_, capture_ != nullptr ? &params : nullptr, playback_ != nullptr ? &params : nullptr,
                                  format_.sampleRate, paFramesPerBufferUnspecified, paClipOff, &Stream::Callback, this);
        if (e != paNoError) {
            stream_ = nullptr;
            return ResultOf(e);
        }
        Pa_SetStreamFinishedCallback(stream_, &Stream::Finished);
        if (playback_ != nullptr) Refill();
        e = Pa_StartStream(stream_);
        if (e != paNoError) {
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            return ResultOf(e);
        }
        pump_ = std::thread([this] { Pump(); });
        return MMSYSERR_NOERROR;
    }

    ~Stream() override {
        closing_.store(true);
        if (stream_ != nullptr) {
            std::lock_guard lock(PaLock());
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
        if (pump_.joinable()) pump_.join();
        --PortAudioBackend::Instance().openStreams_;
    }

private:
    // Real-time: copies only.
    static int Callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* user) {
        auto* self = static_cast<Stream*>(user);
        const std::size_t bytes = frames * self->format_.BlockAlign();
        if (input != nullptr) self->ring_.Write(input, bytes);  // what does not fit is dropped
        if (output != nullptr) {
            const std::size_t got = self->ring_.Read(output, bytes);
            if (got < bytes)
                std::memset(static_cast<unsigned char*>(output) + got, self->format_.containerBits == 8 ? 128 : 0,
                            bytes - got);
        }
        self->callbacks_.fetch_add(1, std::memory_order_relaxed);
        return paContinue;
    }

    static void Finished(void* user) {
        auto* self = static_cast<Stream*>(user);
        if (!self->closing_.load()) self->ended_.store(true);
    }

    void Refill() {
        const std::size_t block = format_.BlockAlign();
        while (ring_.Writable() >= block) {
            const std::size_t n = std::min(ring_.Writable() / block, scratch_.size() / block);
            playback_->Pull(scratch_.data(), n);
            const DWORD v = volume_ != nullptr ? volume_->load() : 0xFFFFFFFFu;
            if (v != 0xFFFFFFFFu)
                for (std::size_t i = 0; i < n * format_.channels; ++i) {
                    const DWORD level = (format_.channels == 2 && i % 2 == 1) ? v >> 16 : v & 0xFFFF;
                    const std::int64_t s = ReadSample(scratch_.data(), i, format_);
                    WriteSample(scratch_.data(), i, format_, static_cast<std::int32_t>(s * level / 0xFFFF));
                }
            ring_.Write(scratch_.data(), n * block);
        }
    }

    void Drain() {
        const std::size_t block = format_.BlockAlign();
        while (ring_.Readable() >= block) {
            const std::size_t n = std::min(ring_.Readable() / block, scratch_.size() / block);
            ring_.Read(scratch_.data(), n * block);
            capture_->Deliver(scratch_.data(), n);
        }
    }

    void Pump() {
        using namespace std::chrono;
        const auto period = milliseconds(2);
        auto lastProgress = steady_clock::now();
        unsigned long lastCount = 0;
        while (!closing_.load()) {
            std::this_thread::sleep_for(period);
            if (capture_ != nullptr) Drain();
            if (playback_ != nullptr) Refill();
            const unsigned long count = callbacks_.load(std::memory_order_relaxed);
            const auto now = steady_clock::now();
            if (count != lastCount) {
                lastCount = count;
                lastProgress = now;
            }
            // A device that ended by itself, or has not asked for data for two
            // seconds, is gone.
            if (ended_.load() || now - lastProgress > seconds(2)) {
                if (capture_ != nullptr) capture_->Lose();
                if (playback_ != nullptr) playback_->Lose();
                return;
            }
        }
    }

    CaptureQueue* capture_;
    PlaybackQueue* playback_;
    const std::atomic<DWORD>* volume_;
    const PcmFormat format_;
    SpscRing ring_;
    std::vector<BYTE> scratch_;
    PaStream* stream_ = nullptr;
    std::thread pump_;
    std::atomic<bool> closing_{false};
    std::atomic<bool> ended_{false};
    std::atomic<unsigned long> callbacks_{0};
};

// ----------------------------------------------------------------- backend --

PortAudioBackend& PortAudioBackend::Instance() {
    static PortAudioBackend instance;
    return instance;
}

PortAudioBackend::~PortAudioBackend() {
    if (available_ && openStreams_.load() == 0) {
        QuietStderr quiet;
        std::lock_guard lock(PaLock());
        Pa_Terminate();
    }
}

void PortAudioBackend::EnsureStarted() {
    std::call_once(started_, [this] {
        ::setenv("JACK_NO_START_SERVER", "1", 0);
        SilenceAlsaErrors();
        QuietStderr quiet;
        std::lock_guard lock(PaLock());
        if (Pa_Initialize() != paNoError) return;
        available_ = true;
        const int count = Pa_GetDeviceCount();
        const int defIn = Pa_GetDefaultInputDevice();
        const int defOut = Pa_GetDefaultOutputDevice();
        static constexpr unsigned kRates[] = {11025, 22050, 44100, 48000, 96000};
        for (int i = 0; i < count; ++i) {
            const PaDeviceInfo* pa = Pa_GetDeviceInfo(i);
            if (pa == nullptr) continue;
            for (const bool input : {true, false}) {
                const int channels = input ? pa->maxInputChannels : pa->maxOutputChannels;
                if (channels <= 0) continue;
                Entry e{i, DeviceInfo{}};
                e.info.name = pa->name != nullptr ? pa->name : "";
                e.info.channels = static_cast<WORD>(std::min(channels, 2));
                e.info.alsaCard = AlsaCardOf(e.info.name.c_str());
                // Advertise a standard rate when the device takes 16 bits at it.
                for (unsigned r = 0; r < 5; ++r) {
                    PcmFormat f{e.info.channels, kRates[r], 16, 16};
                    const PaStreamParameters p = ParametersFor(i, f, input);
                    if (Pa_IsFormatSupported(input ? &p : nullptr, input ? nullptr : &p, kRates[r]) == paFormatIsSupported)
                        e.info.formats |= StandardFormatBits(kRates[r], kRates[r], e.info.channels);
                }
                auto& list = input ? inputs_ : outputs_;
                if (i == (input ? defIn : defOut)) (input ? defaultInput_ : defaultOutput_) = static_cast<std::ptrdiff_t>(list.size());
                list.push_back(std::move(e));
                if (!input) volumes_.push_back(std::make_unique<std::atomic<DWORD>>(0xFFFFFFFFu));
            }
        }
    });
}

bool PortAudioBackend::Available() {
    EnsureStarted();
    return available_;
}

const PortAudioBackend::Entry* PortAudioBackend::Find(Direction d, std::size_t index) const {
    const auto& list = d == Direction::Input ? inputs_ : outputs_;
    return index < list.size() ? &list[index] : nullptr;
}

std::size_t PortAudioBackend::DeviceCount(Direction d) {
    EnsureStarted();
    return d == Direction::Input ? inputs_.size() : outputs_.size();
}

DeviceInfo PortAudioBackend::Device(Direction d, std::size_t index) {
    EnsureStarted();
    const Entry* e = Find(d, index);
    return e != nullptr ? e->info : DeviceInfo{};
}

std::ptrdiff_t PortAudioBackend::DefaultDevice(Direction d) {
    EnsureStarted();
    return d == Direction::Input ? defaultInput_ : defaultOutput_;
}

MMRESULT PortAudioBackend::Supports(Direction d, std::size_t index, const PcmFormat& format) {
    EnsureStarted();
    const Entry* e = Find(d, index);
    if (e == nullptr) return MMSYSERR_BADDEVICEID;
    const bool input = d == Direction::Input;
    std::lock_guard lock(PaLock());
    const PaStreamParameters p = ParametersFor(e->paIndex, format, input);
    const PaError r = Pa_IsFormatSupported(input ? &p : nullptr, input ? nullptr : &p, format.sampleRate);
    if (r == paFormatIsSupported) return MMSYSERR_NOERROR;
    const MMRESULT m = ResultOf(r);
    return m == MMSYSERR_BADDEVICEID ? MMSYSERR_NODRIVER : (m == MMSYSERR_ALLOCATED ? m : WAVERR_BADFORMAT);
}

MMRESULT PortAudioBackend::OpenCapture(std::size_t index, CaptureQueue& queue, std::unique_ptr<DeviceStream>* stream) {
    EnsureStarted();
    const Entry* e = Find(Direction::Input, index);
    if (e == nullptr) return MMSYSERR_BADDEVICEID;
    auto s = std::make_unique<Stream>(&queue, nullptr, nullptr);
    if (const MMRESULT r = s->Open(e->paIndex)) return r;
    *stream = std::move(s);
    return MMSYSERR_NOERROR;
}

MMRESULT PortAudioBackend::OpenPlayback(std::size_t index, PlaybackQueue& queue, std::unique_ptr<DeviceStream>* stream) {
    EnsureStarted();
    const Entry* e = Find(Direction::Output, index);
    if (e == nullptr) return MMSYSERR_BADDEVICEID;
    auto s = std::make_unique<Stream>(nullptr, &queue, volumes_[index].get());
    if (const MMRESULT r = s->Open(e->paIndex)) return r;
    *stream = std::move(s);
    return MMSYSERR_NOERROR;
}

MMRESULT PortAudioBackend::GetVolume(std::size_t outputIndex, DWORD* volume) {
    EnsureStarted();
    if (outputIndex >= volumes_.size()) return MMSYSERR_BADDEVICEID;
    *volume = volumes_[outputIndex]->load();
    return MMSYSERR_NOERROR;
}

MMRESULT PortAudioBackend::SetVolume(std::size_t outputIndex, DWORD volume) {
    EnsureStarted();
    if (outputIndex >= volumes_.size()) return MMSYSERR_BADDEVICEID;
    volumes_[outputIndex]->store(volume);
    return MMSYSERR_NOERROR;
}

}  // namespace audio
