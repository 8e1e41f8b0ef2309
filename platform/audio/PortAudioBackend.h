#pragma once
// Real sound devices through PortAudio.
//
// PortAudio is started once, on first use, with ALSA's and JACK's own error
// printing silenced, so a start on a machine without a sound card prints
// nothing. Its device list is read then and kept: device k of a direction is
// the k-th PortAudio device that has channels in that direction.
//
// A stream's PortAudio callback only copies bytes between the device and a
// lock-free ring; a pump thread per stream moves them between the ring and
// the headers (it may lock; the callback never does). A stream that stops
// being served (the device was removed) is reported lost once through the
// queue's device-lost path; it is never reopened.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/AudioBackend.h"

namespace audio {

class PortAudioBackend final : public AudioBackend {
public:
    static PortAudioBackend& Instance();

    // True when PortAudio started (it may still have no devices).
    bool Available();

    std::size_t DeviceCount(Direction d) override;
    DeviceInfo Device(Direction d, std::size_t index) override;
    std::ptrdiff_t DefaultDevice(Direction d) override;
    MMRESULT Supports(Direction d, std::size_t index, const PcmFormat& format) override;
    MMRESULT OpenCapture(std::size_t index, CaptureQueue& queue, std::unique_ptr<DeviceStream>* stream) override;
    MMRESULT OpenPlayback(std::size_t index, PlaybackQueue& queue, std::unique_ptr<DeviceStream>* stream) override;
    MMRESULT GetVolume(std::size_t outputIndex, DWORD* volume) override;
    MMRESULT SetVolume(std::size_t outputIndex, DWORD volume) override;

    ~PortAudioBackend() override;

private:
    class Stream;
    struct Entry {
        int paIndex;
        DeviceInfo info;
    };

    PortAudioBackend() = default;
    void EnsureStarted();
    const Entry* Find(Direction d, std::size_t index) const;

    std::once_flag started_;
    bool available_ = false;
    std::vector<Entry> inputs_, outputs_;
    std::ptrdiff_t defaultInput_ = -1, defaultOutput_ = -1;
    std::vector<std::unique_ptr<std::atomic<DWORD>>> volumes_;  // per output
    std::atomic<int> openStreams_{0};
};

}  // namespace audio
