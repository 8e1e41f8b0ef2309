#pragma once
// Capture from a real sound server as the program queues it (ten buffers on
// an event), for the tests of the wave layer on a PulseAudio or JACK server.
#include "SoundServer.h"

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"

namespace pulsecapture {

using namespace std::chrono;

constexpr unsigned kRate = 48000;

// Waits until every pump has handed its callback's loss counts over twice
// more: a count read then holds every loss counted before the call.
inline bool LossesHandedOver() {
    auto& backend = audio::PortAudioBackend::Instance();
    const unsigned long from = backend.PumpPassesForTest();
    return soundserver::Await([&] { return backend.PumpPassesForTest() >= from + 2; }, 30000);
}

// Ten capture buffers on an event, as the program queues them.
class Capture {
public:
    Capture(int device, unsigned framesPerBuffer) : frames_(framesPerBuffer) {
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, kRate, 16, 16});
        result_ = waveInOpen(&handle_, static_cast<UINT>(device), &w, reinterpret_cast<DWORD_PTR>(event_), 0,
                             CALLBACK_EVENT);
        if (result_ != MMSYSERR_NOERROR) return;
        for (int i = 0; i < 10; ++i) {
            data_[i].assign(frames_ * 2, 0);
            Queue(i);
        }
        waveInStart(handle_);
    }
    ~Capture() {
        if (result_ == MMSYSERR_NOERROR) {
            waveInReset(handle_);
            for (auto& h : headers_) waveInUnprepareHeader(handle_, &h, sizeof h);
            waveInClose(handle_);
        }
        CloseHandle(event_);
    }
    MMRESULT Result() const { return result_; }
    HWAVEIN Handle() const { return handle_; }

    // Collects finished buffers in order (queueing each again unless
    // `requeue` is false) until `frames` frames arrived or the time is up.
    bool Collect(std::size_t frames, milliseconds limit, bool requeue = true) {
        const auto start = steady_clock::now();
        while (received_.size() / 2 < frames) {
            if (steady_clock::now() - start > limit || queueFailure_ != MMSYSERR_NOERROR) return false;
            WaitForSingleObject(event_, 50);
            while (WaveHeaderIsDone(headers_[next_]) && !waiting_[next_]) {
                WAVEHDR& h = headers_[next_];
                afterGap_.push_back((h.dwFlags & WHDR_AFTERGAP) != 0);
                if (afterGap_.back()) ++gaps_;
                received_.insert(received_.end(), data_[next_].begin(), data_[next_].begin() + h.dwBytesRecorded / 2);
                if (requeue)
                    Queue(next_);
                else
                    waiting_[next_] = true;
                next_ = (next_ + 1) % 10;
            }
        }
        return true;
    }
    // Queues every buffer that Collect held back.
    void QueueHeld() {
        for (int i = 0; i < 10; ++i)
            if (waiting_[i]) {
                waiting_[i] = false;
                Queue(i);
            }
    }
    WAVELOSS Loss() const {
        WAVELOSS loss{};
        EXPECT_EQ(waveInGetLoss(handle_, &loss), MMSYSERR_NOERROR);
        return loss;
    }
    const std::vector<std::int16_t>& Received() const { return received_; }
    // The first failure of a buffer queued again (MMSYSERR_NODRIVER once the
    // device was lost), or MMSYSERR_NOERROR.
    MMRESULT QueueFailure() const { return queueFailure_; }
    int Gaps() const { return gaps_; }
    // Whether the `block`th block collected (from 0) was flagged WHDR_AFTERGAP.
    bool AfterGap(std::size_t block) const { return block < afterGap_.size() && afterGap_[block]; }

private:
    void Queue(int i) {
        WAVEHDR& h = headers_[i];
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<char*>(data_[i].data());
        h.dwBufferLength = static_cast<DWORD>(frames_ * 4);
        waveInPrepareHeader(handle_, &h, sizeof h);
        const MMRESULT r = waveInAddBuffer(handle_, &h, sizeof h);
        if (queueFailure_ == MMSYSERR_NOERROR) queueFailure_ = r;
    }

    unsigned frames_;
    HANDLE event_ = nullptr;
    HWAVEIN handle_ = nullptr;
    MMRESULT result_ = MMSYSERR_ERROR;
    MMRESULT queueFailure_ = MMSYSERR_NOERROR;
    WAVEHDR headers_[10]{};
    std::vector<std::int16_t> data_[10];
    bool waiting_[10]{};
    int next_ = 0;
    int gaps_ = 0;
    std::vector<bool> afterGap_;
    std::vector<std::int16_t> received_;
};

}  // namespace pulsecapture
