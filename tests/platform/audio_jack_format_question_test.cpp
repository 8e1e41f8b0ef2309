// A JACK server that answers is no silent one while an earlier question to
// it is still out: a format the server does not run answers "unsupported",
// and the server's own format is taken. On a loaded machine a question whose
// answer came late made every format question behind it "not answering"
// (WAVERR_NOTANSWERING), the server's own included. The earlier question is
// held out by the test, and released once the format question waits for it,
// as a busy server answers late; held for good, it leaves the next question
// silent after its bound, as a stopped server does.
#include "SoundServer.h"

#include <future>

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"
#include "audio/SoundServers.h"

namespace {

using audio::ServerAnswer;
using audio::SoundServer;
using soundserver::Await;

constexpr long long kGuardMs = 60000;  // only a guard

// A question to the JACK server held out until Release (or the end).
class HeldQuestion {
public:
    HeldQuestion() {
        audio::HoldNextAskUntilReleasedForTest(SoundServer::Jack);
        // Its own bound is only a guard: what is tested is the question behind it.
        answer_ = std::async(std::launch::async, [] {
            return audio::AskServer(SoundServer::Jack, std::chrono::milliseconds(kGuardMs), false);
        });
        held_ = Await([] { return audio::AskHeldForTest(SoundServer::Jack); }, kGuardMs);
    }
    ~HeldQuestion() { Release(); }
    HeldQuestion(const HeldQuestion&) = delete;
    HeldQuestion& operator=(const HeldQuestion&) = delete;
    bool Held() const { return held_; }
    ServerAnswer Release() {
        audio::ReleaseHeldAskForTest(SoundServer::Jack);
        if (answer_.valid()) answered_ = answer_.get();
        return answered_;
    }

private:
    std::future<ServerAnswer> answer_;
    ServerAnswer answered_ = ServerAnswer::Silent;
    bool held_ = false;
};

MMRESULT Query(bool input, int device, const audio::PcmFormat& format) {
    const WAVEFORMATEX w = audio::MakeWaveFormat(format);
    return input ? waveInOpen(nullptr, static_cast<UINT>(device), &w, 0, 0, WAVE_FORMAT_QUERY)
                 : waveOutOpen(nullptr, static_cast<UINT>(device), &w, 0, 0, WAVE_FORMAT_QUERY);
}

TEST(AudioJackFormatQuestion, AnswersAsTheServerRunsWhileAnEarlierQuestionIsStillOut) {
    if (const std::string why = soundserver::JoinTestJackServer(); !why.empty()) GTEST_SKIP() << why;
    struct Row {
        const char* device;  // ALSA's JACK plug-in, or a device of our own JACK host
        bool input;
        audio::PcmFormat format;
        MMRESULT expected;
    };
    // The test server runs at 48000 Hz.
    const std::vector<Row> rows = {
        {"jack", true, {2, 44100, 32, 24}, WAVERR_BADFORMAT},
        {"jack", false, {2, 44100, 32, 24}, WAVERR_BADFORMAT},
        {"jack", true, {2, 96000, 16, 16}, WAVERR_BADFORMAT},
        {"jack", true, {2, 48000, 16, 16}, MMSYSERR_NOERROR},
        {"jack", false, {2, 48000, 16, 16}, MMSYSERR_NOERROR},
        {"system", true, {2, 44100, 32, 24}, WAVERR_BADFORMAT},
        {"system", false, {2, 44100, 16, 16}, WAVERR_BADFORMAT},
        {"system", true, {2, 48000, 16, 16}, MMSYSERR_NOERROR},
        {"system", false, {2, 48000, 32, 24}, MMSYSERR_NOERROR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.device) + (r.input ? " input " : " output ") + std::to_string(r.format.sampleRate) +
                     " Hz, " + std::to_string(r.format.validBits) + " bits");
        const int device = r.input ? soundserver::FindInput(r.device) : soundserver::FindOutput(r.device);
        if (device < 0) {
            ADD_FAILURE() << "no device \"" << r.device << "\" on the test JACK server";
            continue;
        }
        // The answer the last row's question kept does not stand in for this one.
        ASSERT_EQ(audio::AskServer(SoundServer::Jack, audio::PortAudioBackend::kCloseBound, false),
                  ServerAnswer::Answers);
        HeldQuestion earlier;
        ASSERT_TRUE(earlier.Held()) << "the earlier question was never held";
        const unsigned long joined = audio::QuestionsJoinedForTest(SoundServer::Jack);
        auto answer = std::async(std::launch::async, [&] { return Query(r.input, device, r.format); });
        // A format refused asks whether the server answers: that question
        // waits for the earlier one, which the server then answers.
        const bool waits = Await(
            [&] {
                return audio::QuestionsJoinedForTest(SoundServer::Jack) != joined ||
                       answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            },
            kGuardMs);
        ASSERT_TRUE(waits);
        if (r.expected != MMSYSERR_NOERROR) {
            EXPECT_NE(audio::QuestionsJoinedForTest(SoundServer::Jack), joined)
                << "the refused format asked nothing behind the earlier question";
        }
        EXPECT_EQ(earlier.Release(), ServerAnswer::Answers);
        EXPECT_EQ(answer.get(), r.expected);
    }
}

// The bound stays: a question behind one the server never answers is
// silent after its bound, as on a stopped server.
TEST(AudioJackFormatQuestion, AQuestionBehindOneNeverAnsweredIsSilentAfterItsBound) {
    if (const std::string why = soundserver::JoinTestJackServer(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(waveListDevices(120000, nullptr));
    ASSERT_EQ(audio::AskServer(SoundServer::Jack, audio::PortAudioBackend::kCloseBound, false), ServerAnswer::Answers);
    HeldQuestion earlier;
    ASSERT_TRUE(earlier.Held());
    const unsigned long joined = audio::QuestionsJoinedForTest(SoundServer::Jack);
    EXPECT_EQ(audio::AskServer(SoundServer::Jack, audio::PortAudioBackend::kCloseBound), ServerAnswer::Silent);
    EXPECT_EQ(audio::QuestionsJoinedForTest(SoundServer::Jack), joined + 1);
    EXPECT_EQ(earlier.Release(), ServerAnswer::Answers);
}

}  // namespace
