// The program's JACK clients live only while they carry a stream: none stays
// on the server after the device listing (a capture on another device
// meanwhile), one per open stream on a JACK device, none after its close.
// A client of the test's own on a server of its own sees every client come
// and go, feeds the capture two constants and hears what is played, so the
// samples are checked exactly on the way through our JACK host. A stream
// opened again joins its ports as they were joined when it closed (the
// user's connections), the device's own only where they had none.
#include "JackProbe.h"
#include "SoundServer.h"

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "audio/PcmFormat.h"

namespace {

using jackprobe::kLeft;
using jackprobe::kRight;
using jackprobe::Probe;

constexpr int kBound = 10000;  // ms; only a guard

// Our one client while a stream is open: its name once it is the only one.
std::string OnlyClient(Probe& probe) {
    std::string name;
    soundserver::Serve([&] {
        const auto others = probe.Others();
        name = others.size() == 1 ? *others.begin() : "";
        return !name.empty();
    }, kBound);
    return name;
}

bool NoClientLeft(Probe& probe) { return soundserver::Serve([&] { return probe.Others().empty(); }, kBound); }

TEST(AudioJackClients, OnlyAnOpenStreamOnAJackDeviceKeepsAClientOnTheServer) {
    if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, "clients");
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    Probe probe;
    ASSERT_TRUE(probe.Running());

    // The listing, while the loopback captures.
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    HWAVEIN loopback = nullptr;
    ASSERT_EQ(waveInOpen(&loopback, 0, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    const int systemIn = soundserver::FindInput("system"), systemOut = soundserver::FindOutput("system");
    ASSERT_GE(systemIn, 0);
    ASSERT_GE(systemOut, 0);
    EXPECT_GE(soundserver::FindInput("jack"), 0) << "ALSA's JACK plug-in is listed as before";
    // The listing's clients came (ours, the ALSA plug-in's probe) and went.
    EXPECT_TRUE(soundserver::Serve([&] { return probe.Came() > 0 && probe.Others().empty(); }, kBound))
        << probe.Came() << " came, " << probe.Others().size() << " stay";
    EXPECT_EQ(waveInClose(loopback), MMSYSERR_NOERROR);

    {
        SCOPED_TRACE("capture on \"system\"");
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HWAVEIN in = nullptr;
        ASSERT_EQ(waveInOpen(&in, static_cast<UINT>(systemIn), &w, reinterpret_cast<DWORD_PTR>(event), 0,
                             CALLBACK_EVENT),
                  MMSYSERR_NOERROR);
        const std::string ours = OnlyClient(probe);
        ASSERT_FALSE(ours.empty()) << probe.Others().size() << " clients";
        EXPECT_EQ(probe.Connect(probe.Name() + ":out_1", ours + ":in_1"), 0);
        EXPECT_EQ(probe.Connect(probe.Name() + ":out_2", ours + ":in_2"), 0);
        // Until a whole buffer holds the probe's constants: 0.5 and -0.25 of
        // full scale, as 16-bit samples.
        std::vector<std::int16_t> data(2 * 2048);
        WAVEHDR h{};
        bool constant = false;
        waveInStart(in);
        const auto start = std::chrono::steady_clock::now();
        while (!constant && soundserver::MsSince(start) < kBound) {
            h = WAVEHDR{};
            h.lpData = reinterpret_cast<char*>(data.data());
            h.dwBufferLength = static_cast<DWORD>(data.size() * 2);
            ASSERT_EQ(waveInPrepareHeader(in, &h, sizeof h), MMSYSERR_NOERROR);
            ASSERT_EQ(waveInAddBuffer(in, &h, sizeof h), MMSYSERR_NOERROR);
            while (!WaveHeaderIsDone(h) && soundserver::MsSince(start) < kBound) WaitForSingleObject(event, 100);
            waveInUnprepareHeader(in, &h, sizeof h);
            constant = h.dwBytesRecorded == data.size() * 2;
            for (std::size_t i = 0; constant && i < data.size(); i += 2)
                constant = data[i] == 16383 && data[i + 1] == -8191;
        }
        EXPECT_TRUE(constant) << "last frame " << data[data.size() - 2] << ", " << data.back();
        EXPECT_EQ(probe.Others().size(), 1u);
        waveInReset(in);
        EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
        EXPECT_TRUE(NoClientLeft(probe)) << probe.Others().size() << " stay";
        CloseHandle(event);
    }
    {
        SCOPED_TRACE("output on \"system\"");
        HWAVEOUT out = nullptr;
        ASSERT_EQ(waveOutOpen(&out, static_cast<UINT>(systemOut), &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        std::vector<std::int16_t> data(2 * 4800);
        for (std::size_t i = 0; i < data.size(); i += 2) {
            data[i] = 16384;
            data[i + 1] = -8192;
        }
        WAVEHDR h{};
        h.lpData = reinterpret_cast<char*>(data.data());
        h.dwBufferLength = static_cast<DWORD>(data.size() * 2);
        h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        h.dwLoops = INFINITE;
        ASSERT_EQ(waveOutPrepareHeader(out, &h, sizeof h), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, &h, sizeof h), MMSYSERR_NOERROR);
        const std::string ours = OnlyClient(probe);
        ASSERT_FALSE(ours.empty()) << probe.Others().size() << " clients";
        EXPECT_EQ(probe.Connect(ours + ":out_1", probe.Name() + ":in_1"), 0);
        EXPECT_EQ(probe.Connect(ours + ":out_2", probe.Name() + ":in_2"), 0);
        EXPECT_TRUE(soundserver::Serve([&] { return probe.Heard(0) == kLeft && probe.Heard(1) == kRight; }, kBound))
            << probe.Heard(0) << ", " << probe.Heard(1);
        waveOutReset(out);
        waveOutUnprepareHeader(out, &h, sizeof h);
        EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
        EXPECT_TRUE(NoClientLeft(probe)) << probe.Others().size() << " stay";
    }
}

}  // namespace

namespace {

// A stream of one direction on "system", opened and closed through the
// wave layer.
class SystemStream {
public:
    SystemStream(bool input, UINT device) : input_(input), device_(device) {}
    ~SystemStream() { Close(); }
    MMRESULT Open() {
        const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
        return input_ ? waveInOpen(&in_, device_, &w, 0, 0, CALLBACK_NULL)
                      : waveOutOpen(&out_, device_, &w, 0, 0, CALLBACK_NULL);
    }
    void Close() {
        if (in_ != nullptr) {
            EXPECT_EQ(waveInClose(in_), MMSYSERR_NOERROR);
        }
        if (out_ != nullptr) {
            EXPECT_EQ(waveOutClose(out_), MMSYSERR_NOERROR);
        }
        in_ = nullptr;
        out_ = nullptr;
    }

private:
    bool input_;
    UINT device_;
    HWAVEIN in_ = nullptr;
    HWAVEOUT out_ = nullptr;
};

using Joined = std::set<std::string>;

// Waits until the port's joins are `wanted` (the server applies a
// connection made by another client at its next notification).
bool JoinsBecome(Probe& probe, const std::string& port, const Joined& wanted) {
    return soundserver::Serve([&] { return probe.Joins(port) == wanted; }, kBound);
}

std::string Show(const Joined& joined) {
    std::string text = "{";
    for (const std::string& name : joined) text += " " + name;
    return text + " }";
}

// A server of the test's own with the probe on it, and its "system"
// device's numbers.
class JackJoins : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
        if (const std::string why = server_.Start(); !why.empty()) GTEST_SKIP() << why;
        probe_ = std::make_unique<Probe>();
        ASSERT_TRUE(probe_->Running());
        systemIn = soundserver::FindInput("system");
        systemOut = soundserver::FindOutput("system");
        ASSERT_GE(systemIn, 0);
        ASSERT_GE(systemOut, 0);
    }

    soundserver::PrivateServer server_{soundserver::PrivateServer::Kind::Jack, "joins"};
    std::unique_ptr<Probe> probe_;
    int systemIn = -1, systemOut = -1;
};

TEST_F(JackJoins, AStreamOpenedAgainKeepsTheConnectionsItsPortsHadAndTheDevicesOwnOnlyWhereTheyHadNone) {
    Probe& probe = *probe_;
    const std::string p = probe.Name() + ":";

    struct Direction {
        bool input;
        UINT device;
        const char* ours;     // our port of a channel, without its number
        const char* theirs;   // the device's port of a channel, without its number
        const char* probes;   // the probe's port our port can join
    };
    for (const Direction d : {Direction{true, static_cast<UINT>(systemIn), "in_", "system:capture_", "out_"},
                              Direction{false, static_cast<UINT>(systemOut), "out_", "system:playback_", "in_"}}) {
        SCOPED_TRACE(d.input ? "capture" : "output");
        const auto port = [&](const std::string& owner, const char* stem, int channel) {
            return owner + stem + std::to_string(channel);
        };
        const std::string device1 = std::string(d.theirs) + "1", device2 = std::string(d.theirs) + "2";
        const auto join = [&](const std::string& ours, const std::string& other) {
            return d.input ? probe.Connect(other, ours) : probe.Connect(ours, other);
        };
        const auto part = [&](const std::string& ours, const std::string& other) {
            return d.input ? probe.Disconnect(other, ours) : probe.Disconnect(ours, other);
        };
        SystemStream stream(d.input, d.device);

        // First open: the device's own ports.
        ASSERT_EQ(stream.Open(), MMSYSERR_NOERROR);
        std::string ours = OnlyClient(probe) + ":";
        ASSERT_NE(ours, ":");
        EXPECT_TRUE(JoinsBecome(probe, port(ours, d.ours, 1), {device1})) << Show(probe.Joins(port(ours, d.ours, 1)));
        EXPECT_TRUE(JoinsBecome(probe, port(ours, d.ours, 2), {device2})) << Show(probe.Joins(port(ours, d.ours, 2)));

        // The user's: channel 1 only to the probe, channel 2 to both.
        EXPECT_EQ(part(port(ours, d.ours, 1), device1), 0);
        EXPECT_EQ(join(port(ours, d.ours, 1), port(p, d.probes, 1)), 0);
        EXPECT_EQ(join(port(ours, d.ours, 2), port(p, d.probes, 2)), 0);
        const Joined user1{port(p, d.probes, 1)}, user2{port(p, d.probes, 2), device2};
        ASSERT_TRUE(JoinsBecome(probe, port(ours, d.ours, 1), user1));
        ASSERT_TRUE(JoinsBecome(probe, port(ours, d.ours, 2), user2));

        // Opened again, twice: the user's connections, each time.
        for (int again = 0; again < 2; ++again) {
            stream.Close();
            ASSERT_TRUE(NoClientLeft(probe));
            ASSERT_EQ(stream.Open(), MMSYSERR_NOERROR);
            ours = OnlyClient(probe) + ":";
            EXPECT_TRUE(JoinsBecome(probe, port(ours, d.ours, 1), user1)) << Show(probe.Joins(port(ours, d.ours, 1)));
            EXPECT_TRUE(JoinsBecome(probe, port(ours, d.ours, 2), user2)) << Show(probe.Joins(port(ours, d.ours, 2)));
        }

        // A port the user left with none takes the device's own again.
        EXPECT_EQ(part(port(ours, d.ours, 1), port(p, d.probes, 1)), 0);
        ASSERT_TRUE(JoinsBecome(probe, port(ours, d.ours, 1), {}));
        stream.Close();
        ASSERT_TRUE(NoClientLeft(probe));
        ASSERT_EQ(stream.Open(), MMSYSERR_NOERROR);
        ours = OnlyClient(probe) + ":";
        EXPECT_TRUE(JoinsBecome(probe, port(ours, d.ours, 1), {device1})) << Show(probe.Joins(port(ours, d.ours, 1)));
        EXPECT_TRUE(JoinsBecome(probe, port(ours, d.ours, 2), user2)) << Show(probe.Joins(port(ours, d.ours, 2)));
        stream.Close();
        ASSERT_TRUE(NoClientLeft(probe));
    }
}

TEST_F(JackJoins, OurOutputJoinedToOurCaptureStaysJoinedWhicheverOpensAgainFirst) {
    Probe& probe = *probe_;
    SystemStream capture(true, static_cast<UINT>(systemIn)), output(false, static_cast<UINT>(systemOut));
    const auto names = [&](std::string* in, std::string* out) {
        return soundserver::Serve([&] {
            *in = probe.OwnerOf("in_1");
            *out = probe.OwnerOf("out_1");
            return !in->empty() && !out->empty();
        }, kBound);
    };

    // The output played into the capture, both channels, and nowhere else.
    ASSERT_EQ(output.Open(), MMSYSERR_NOERROR);
    ASSERT_EQ(capture.Open(), MMSYSERR_NOERROR);
    std::string in, out;
    ASSERT_TRUE(names(&in, &out));
    for (const char* c : {"1", "2"}) {
        EXPECT_EQ(probe.Disconnect(std::string("system:capture_") + c, in + ":in_" + c), 0);
        EXPECT_EQ(probe.Disconnect(out + ":out_" + c, std::string("system:playback_") + c), 0);
        EXPECT_EQ(probe.Connect(out + ":out_" + c, in + ":in_" + c), 0);
    }
    const auto looped = [&] {
        for (const char* c : {"1", "2"})
            if (!JoinsBecome(probe, in + ":in_" + c, {out + ":out_" + c}) ||
                !JoinsBecome(probe, out + ":out_" + c, {in + ":in_" + c}))
                return false;
        return true;
    };
    ASSERT_TRUE(looped());

    // The capture alone opened again (the output's client keeps its name).
    capture.Close();
    ASSERT_EQ(capture.Open(), MMSYSERR_NOERROR);
    ASSERT_TRUE(names(&in, &out));
    EXPECT_TRUE(looped()) << Show(probe.Joins(in + ":in_1"));

    // Both closed, the capture first, and opened again in both orders (the
    // server may give each client the other's name).
    for (const bool outputFirst : {true, false}) {
        SCOPED_TRACE(outputFirst ? "output opened first" : "capture opened first");
        capture.Close();
        output.Close();
        ASSERT_TRUE(NoClientLeft(probe));
        ASSERT_EQ((outputFirst ? output : capture).Open(), MMSYSERR_NOERROR);
        ASSERT_EQ((outputFirst ? capture : output).Open(), MMSYSERR_NOERROR);
        ASSERT_TRUE(names(&in, &out));
        EXPECT_TRUE(looped()) << Show(probe.Joins(in + ":in_1")) << Show(probe.Joins(out + ":out_1"));
    }
}

}  // namespace
