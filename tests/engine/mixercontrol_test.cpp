// The mixer operations over the loopback's mixer and over mixers of other
// shapes put behind the loopback, with every mixer call made to fail in turn.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "audio/DeviceRegistry.h"
#include "audio/VirtualMixer.h"
#include "engine/Mixercontrol.h"

using audio::DeviceRegistry;
using audio::MixerCall;
using audio::MixerModel;
using audio::VirtualMixer;

namespace {

// Device item 1 is wave device 0, the loopback.
constexpr int Loopback = 1;

// Shared setup for tests that change process-wide state: the virtual mixer and the registry's
// choice of loopback mixer. A test that installs its own model passes a raw pointer and keeps the
// unique_ptr, so the model must stay alive for as long as the test calls mixer operations.
class MixerControlTest : public ::testing::Test {
protected:
    void SetUp() override { VirtualMixer::Instance().Restore(); }
    void TearDown() override
    {
        // Takes the test's model out of the registry, so that the next test does not reach a mixer
        // whose owner has gone. It is harmless for tests that replaced nothing.
        DeviceRegistry::Instance().ReplaceLoopbackMixer(nullptr);
        VirtualMixer::Instance().Restore();
    }

    struct Listing {
        std::int32_t result = 0;
        // Starts at -1 so that a listing which writes a count of 0 can be told from one that
        // writes no count.
        std::int32_t count = -1;
        // The count may be larger than these arrays, as the thirty-item test shows, so a loop over
        // the names must stop at MixerListCapacity as well.
        std::array<String, MixerListCapacity> names;
        std::array<std::uint8_t, MixerListCapacity> flags{};
    };
    static Listing List(int item, bool capture)
    {
        Listing l;
        l.result = MixerListSources(item, l.names.data(), l.flags.data(), &l.count, capture);
        return l;
    }

    // A mixer with a capture destination whose selection control has the
    // given item names.
    static std::unique_ptr<MixerModel> CaptureMixer(const std::vector<std::string>& names, DWORD type,
                                                    bool uniform = true)
    {
        auto m = std::make_unique<MixerModel>("Test mixer");
        // The two channels matter for non-uniform controls, where each item takes one place per
        // channel.
        const DWORD recording = m->AddDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording", 2,
                                                  MIXERLINE_TARGETTYPE_WAVEIN, 0, "Korvelle Loopback");
        std::vector<MixerModel::Item> items;
        // Each item is paired with the line that AddSource has just returned for it, so the
        // sources have to exist before the control that selects among them is added.
        for (const auto& n : names)
            items.push_back({n, m->AddSource(recording, MIXERLINE_COMPONENTTYPE_SRC_LINE, n, 2)});
        m->AddControl(recording, type, "Source", 0, 1, DWORD(items.size()), uniform, items);
        return m;
    }
};

TEST_F(MixerControlTest, LoopbackMuxListsFourSourcesWithOneSelected)
{
    const Listing l = List(Loopback, true);
    ASSERT_EQ(l.result, 0);
    ASSERT_EQ(l.count, 4);
    EXPECT_EQ(l.names[0], "Line In");
    EXPECT_EQ(l.names[1], "Microphone");
    EXPECT_EQ(l.names[2], "Stereo Mix");
    EXPECT_EQ(l.names[3], "CD Audio");
    // Counts the set flags and keeps the position of the last one. The position is compared with
    // MixerSelectedSource instead of a fixed index, so the two operations are checked against each
    // other.
    int set = 0, at = -1;
    for (int i = 0; i < 4; ++i)
        if (l.flags[std::size_t(i)]) {
            ++set;
            at = i;
        }
    EXPECT_EQ(set, 1);
    EXPECT_EQ(MixerSelectedSource(Loopback, true), at);

    ASSERT_EQ(MixerSelectSource(3, Loopback, true), 0);
    EXPECT_EQ(MixerSelectedSource(Loopback, true), 3);
    // Reads the control's raw values to see that selecting item 3 also cleared the others: the
    // values must be 0, 0, 0, 1.
    const DWORD mux = VirtualMixer::Instance().SourceSelectControl();
    for (DWORD i = 0; i < 4; ++i)
        EXPECT_EQ(VirtualMixer::Instance().Value(mux, i), i == 3 ? 1 : 0) << i;
}

TEST_F(MixerControlTest, LevelsOfCaptureSourcesAndPlaybackDestinations)
{
    ASSERT_EQ(MixerSetVolume(Loopback, 12345, 2, true), 0);
    EXPECT_EQ(MixerGetVolume(Loopback, 2, true), 12345);
    // The neighbouring source is still at full level, so the write above reached source 2 alone.
    EXPECT_EQ(MixerGetVolume(Loopback, 1, true), 65535);
    // Playback destination 0 is the loopback's master volume.
    ASSERT_EQ(MixerSetVolume(Loopback, 40000, 0, false), 0);
    // Looks at the mixer itself, so that a set and a get which agree only with each other would
    // not pass.
    EXPECT_EQ(VirtualMixer::Instance().Value(VirtualMixer::Instance().MasterVolumeControl()), 40000);
    EXPECT_EQ(MixerGetVolume(Loopback, 0, false), 40000);
    // A destination that does not exist: nothing written, no error; reading
    // it has no line.
    EXPECT_EQ(MixerSetVolume(Loopback, 5, 7, false), 0);
    EXPECT_EQ(VirtualMixer::Instance().Value(VirtualMixer::Instance().MasterVolumeControl()), 40000);
    EXPECT_EQ(MixerGetVolume(Loopback, 7, false), -1);
    EXPECT_EQ(MixerGetVolume(Loopback, 9, true), -1);
}

// Runs six operations against each injected fault and compares the result codes. The same number
// means different things in different operations: -1 is a failed open for a listing but a missing
// line for a volume call.
TEST_F(MixerControlTest, EachFaultGivesItsCode)
{
    // The enumerators index Case::expected, so their order must match the columns there. List_ has
    // its underscore because a plain List would hide the fixture's function that the lambda calls.
    enum Op { List_, Find, Selected, Select, GetVol, SetVol };
    const auto run = [](Op op, bool capture) -> std::int32_t {
        switch (op) {
        case List_: return List(Loopback, capture).result;
        case Find: return MixerFindSource("Microphone", Loopback, capture);
        case Selected: return MixerSelectedSource(Loopback, capture);
        case Select: return MixerSelectSource(1, Loopback, capture);
        case GetVol: return MixerGetVolume(Loopback, 0, capture);
        case SetVol: return MixerSetVolume(Loopback, 100, 0, capture);
        }
        // Reached only with a value that is no enumerator; 99 matches no expected code, so such a
        // call fails its comparison.
        return 99;
    };
    struct Case {
        MixerCall call;
        MMRESULT fault;
        bool capture;
        std::array<std::int32_t, 6> expected;  // List, Find, Selected, Select, GetVolume, SetVolume
    };
    // The last row shows how far a fault reaches: with only the writes failing, the listing, the
    // search (Microphone is item 1), the selected item and the level 65535 still come back, while
    // Select gives -3 and SetVol gives -4.
    const Case cases[] = {
        {MixerCall::Open, MMSYSERR_NODRIVER, true, {-1, -1, -4, -1, -4, -4}},
        {MixerCall::Open, MMSYSERR_NODRIVER, false, {-1, -1, -4, -1, -4, -4}},
        {MixerCall::GetLineInfo, MIXERR_INVALLINE, true, {-2, -2, -2, -2, -1, -1}},
        {MixerCall::GetLineInfo, MIXERR_INVALLINE, false, {-4, -4, -3, -2, -1, -1}},
        // No control at all: no selection control, no volume control; a
        // selection without a control writes nothing and succeeds.
        {MixerCall::GetLineControls, MIXERR_INVALCONTROL, true, {-3, -1, -6, 0, -2, -2}},
        // The item arrays cannot be read: as no selection control, except
        // that the write of a found control fails.
        {MixerCall::GetControlDetails, MMSYSERR_ERROR, true, {-3, -1, -6, -3, -3, 0}},
        {MixerCall::SetControlDetails, MMSYSERR_ERROR, true, {0, 1, 0, -3, 65535, -4}},
    };
    for (const Case& c : cases) {
        // Only Restore and SetFault run between rows, and the last row expects reads to work again
        // after the row that made them fail, so the former fault must be gone by then. One
        // SetFault then holds for all six operations of its row.
        VirtualMixer::Instance().Restore();
        VirtualMixer::Instance().SetFault(c.call, c.fault);
        for (int op = List_; op <= SetVol; ++op)
            EXPECT_EQ(run(Op(op), c.capture), c.expected[std::size_t(op)])
                << "call " << int(c.call) << " capture " << c.capture << " operation " << op;
    }
}

TEST_F(MixerControlTest, ThirtyItemsListTwentyOneAndCountThirty)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("Source " + std::to_string(i));
    auto mixer = CaptureMixer(names, MIXERCONTROL_CONTROLTYPE_MIXER);
    DeviceRegistry::Instance().ReplaceLoopbackMixer(mixer.get());
    const Listing l = List(Loopback, true);
    ASSERT_EQ(l.result, 0);
    // The count is the number of items the control has, not the number that found room in the
    // arrays.
    EXPECT_EQ(l.count, 30);
    EXPECT_EQ(l.names[20], "Source 20");
    // The first item whose name lies within the given one: "Source 2" lies
    // within "Source 29".
    EXPECT_EQ(MixerFindSource("Source 29", Loopback, true), 2);
    // None of the names "Source 0" to "Source 8" lies within "Source 9", so the search gets as far
    // as the item itself.
    EXPECT_EQ(MixerFindSource("Source 9", Loopback, true), 9);
}

// With separate states per channel, a position is item x channels + channel. Aux is item 2 of a
// two-channel line, so its first position is 2 x 2 + 0 = 4, and Mic would start at 2.
TEST_F(MixerControlTest, NonUniformItemsArePlacedPerChannel)
{
    auto mixer = CaptureMixer({"Line", "Mic", "Aux"}, MIXERCONTROL_CONTROLTYPE_MUX, false);
    DeviceRegistry::Instance().ReplaceLoopbackMixer(mixer.get());
    const Listing l = List(Loopback, true);
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.count, 6);  // 3 items x 2 channels
    ASSERT_EQ(MixerSelectSource(4, Loopback, true), 0);
    EXPECT_EQ(MixerSelectedSource(Loopback, true), 4);
    // The search answers in the same positions that selecting uses, so its result can be passed
    // straight to MixerSelectSource.
    EXPECT_EQ(MixerFindSource("Aux", Loopback, true), 4);
}

TEST_F(MixerControlTest, FindTakesTheNameWithinALongerNameCaseFirst)
{
    // "mic" stands before "Mic" on purpose: a single case-blind pass would answer 0 for "Mic Boost
    // (front)", where the expected answer is 1.
    auto mixer = CaptureMixer({"mic", "Mic", "Line"}, MIXERCONTROL_CONTROLTYPE_MUX);
    DeviceRegistry::Instance().ReplaceLoopbackMixer(mixer.get());
    struct Row {
        const char* name;
        std::int32_t expected;
    };
    const Row rows[] = {
        {"Mic Boost (front)", 1},  // the case-true pass finds "Mic" before "mic"
        {"rear mic", 0},
        {"LINE IN", 2},            // only the case-blind pass finds it
        {"", -1},
        {"Phono", -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MixerFindSource(r.name, Loopback, true), r.expected) << r.name;
}

// The destination's only control is a volume fader without items. Listing it succeeds with nothing
// in it, while selecting must fail and leave the fader's level alone.
TEST_F(MixerControlTest, FaderWithoutItemsSelectsNothing)
{
    auto mixer = std::make_unique<MixerModel>("Fader mixer");
    const DWORD recording = mixer->AddDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording", 2,
                                                  MIXERLINE_TARGETTYPE_WAVEIN, 0, "Korvelle Loopback");
    const DWORD fader = mixer->AddControl(recording, MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", 0, 65535, 65536, true);
    // A level unlike 0, 1 or full scale, so that a selection written into the fader by mistake
    // would show.
    mixer->SetValue(fader, 0, 777);
    DeviceRegistry::Instance().ReplaceLoopbackMixer(mixer.get());
    const Listing l = List(Loopback, true);
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(MixerSelectSource(0, Loopback, true), -3);
    EXPECT_EQ(mixer->Value(fader), 777);
    EXPECT_EQ(MixerSelectedSource(Loopback, true), -1);
}

TEST_F(MixerControlTest, DefaultDeviceUsesTheRunningCapture)
{
    HWAVEIN running = nullptr;
    // The derived fields have to agree: 2 channels x 2 bytes give a block of 4 bytes, and 44100 x
    // 4 gives the bytes per second.
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    ASSERT_EQ(waveInOpen(&running, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // Device item 0 finds its mixer through these callbacks. The first hands out the open capture
    // handle; the output callback returns null, as nothing is playing.
    SetMixerDefaultDevices({[running] { return running; }, [] { return HWAVEOUT(nullptr); },
                            [] { return DWORD(44100); }, [] { return 16; }});
    EXPECT_EQ(List(0, true).count, 4);
    ASSERT_EQ(MixerSelectSource(2, 0, true), 0);
    // Written through item 0 and read through item 1, which shows that both lead to the same
    // mixer.
    EXPECT_EQ(MixerSelectedSource(Loopback, true), 2);
    // The callbacks go before the handle is closed, since the first one would otherwise keep
    // handing out a closed handle.
    SetMixerDefaultDevices({});
    EXPECT_EQ(waveInClose(running), MMSYSERR_NOERROR);
}

}  // namespace
