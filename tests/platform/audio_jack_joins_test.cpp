// A stream opened again on a JACK device joins its ports as they were
// joined when it closed (the user's connections), the device's own only
// where a port had none; our output joined to our capture stays joined
// whichever of them opens again first. A client of the test's own on a
// server of its own joins and parts the ports as a user would. The JACK
// host keeps the connections for the process, so each case is a process of
// its own (KORVELLE_TESTS_PER_CASE).
#include "JackProbe.h"
#include "SoundServer.h"

#include <memory>
#include <set>
#include <string>

#include "audio/PcmFormat.h"

using jackprobe::kBound;
using jackprobe::NoClientLeft;
using jackprobe::OnlyClient;
using jackprobe::Probe;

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
