// The mixer functions over the loopback's mixer, used the way the program's
// mixer control uses them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/VirtualLoopback.h"
#include "audio/VirtualMixer.h"
#include "win/MMSystem.h"

using audio::MixerCall;
using audio::VirtualMixer;

namespace {

// Exercises the mixer calls the way a client has to chain them: a line is looked up first, its id
// leads to a control, and the control's id leads to the values. The fixture holds one open mixer
// handle per test, and its helpers fill in the request structures so that the tests deal only in
// ids, values and result codes. Settings and injected faults live in the process-wide
// VirtualMixer, not in the handle, so Restore runs on both sides of each test. The tests cover
// choosing a capture source, volumes, injected faults and a mixer reached through a wave handle.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualMixer::Instance().Restore();
        // MIXER_OBJECTF_WAVEIN makes the 0 a wave-input device id, not a mixer id. A failure here
        // skips the test body, but TearDown still runs.
        ASSERT_EQ(mixerOpen(&mixer_, 0, 0, 0, MIXER_OBJECTF_WAVEIN), MMSYSERR_NOERROR);
    }
    void TearDown() override {
        EXPECT_EQ(mixerClose(mixer_), MMSYSERR_NOERROR);
        VirtualMixer::Instance().Restore();
    }

    // The cast alone does not say what the value is; it has to go with MIXER_OBJECTF_HMIXER, or
    // the call would read it as a device id.
    HMIXEROBJ obj() const { return reinterpret_cast<HMIXEROBJ>(mixer_); }

    // The result code is checked here and only the line is returned, so a test that wants a
    // failure passes the code it expects. A mismatch does not stop the test.
    MIXERLINEW LineByType(DWORD componentType, MMRESULT expected = MMSYSERR_NOERROR) {
        MIXERLINEW line{};
        line.cbStruct = sizeof line;
        line.dwComponentType = componentType;
        EXPECT_EQ(mixerGetLineInfoW(obj(), &line, MIXER_GETLINEINFOF_COMPONENTTYPE | MIXER_OBJECTF_HMIXER), expected);
        return line;
    }

    // Returns the code unchecked, so callers can also test for a missing control. The request has
    // room for exactly one MIXERCONTROLW, which the caller owns.
    MMRESULT ControlByType(DWORD lineId, DWORD type, MIXERCONTROLW* control) {
        MIXERLINECONTROLSW lc{};
        lc.cbStruct = sizeof lc;
        lc.dwLineID = lineId;
        lc.dwControlType = type;
        lc.cControls = 1;
        lc.cbmxctrl = sizeof(MIXERCONTROLW);
        lc.pamxctrl = control;
        return mixerGetLineControlsW(obj(), &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE | MIXER_OBJECTF_HMIXER);
    }

    // One channel stands for all of them. Pass 0 items for a plain value such as a volume, or the
    // full item count for a list; elementSize is the size of one entry, not of the array. The
    // separate set argument is needed because the get and set VALUE flags are both zero and cannot
    // tell the directions apart.
    MMRESULT Details(DWORD controlId, DWORD items, DWORD elementSize, void* data, DWORD flags, bool set = false) {
        MIXERCONTROLDETAILS d{};
        d.cbStruct = sizeof d;
        d.dwControlID = controlId;
        d.cChannels = 1;
        d.cMultipleItems = items;
        d.cbDetails = elementSize;
        d.paDetails = data;
        return set ? mixerSetControlDetails(obj(), &d, flags | MIXER_OBJECTF_HMIXER)
                   : mixerGetControlDetailsW(obj(), &d, flags | MIXER_OBJECTF_HMIXER);
    }

    HMIXER mixer_ = nullptr;
};

TEST_F(MixerTest, CaptureSourceSelection) {
    const MIXERLINEW capture = LineByType(MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    EXPECT_EQ(capture.cConnections, 4u);
    EXPECT_STREQ(capture.Target.szPname, "Korvelle Loopback");

    MIXERCONTROLW mux{};
    // The lookup matches the exact type: a mux is not found as a plain single-select control,
    // though both choose one item.
    ASSERT_EQ(ControlByType(capture.dwLineID, MIXERCONTROL_CONTROLTYPE_SINGLESELECT, &mux), MIXERR_INVALCONTROL);
    ASSERT_EQ(ControlByType(capture.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, &mux), MMSYSERR_NOERROR);
    EXPECT_EQ(mux.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE);
    ASSERT_EQ(mux.cMultipleItems, 4u);

    // The size is fixed at 4, which is why the item count is asserted first: the call fills as
    // many entries as it is told to.
    std::vector<MIXERCONTROLDETAILS_LISTTEXTW> names(4);
    ASSERT_EQ(Details(mux.dwControlID, 4, sizeof names[0], names.data(), MIXER_GETCONTROLDETAILSF_LISTTEXT),
              MMSYSERR_NOERROR);
    EXPECT_STREQ(names[0].szName, "Line In");
    EXPECT_STREQ(names[1].szName, "Microphone");
    EXPECT_STREQ(names[2].szName, "Stereo Mix");

    std::vector<MIXERCONTROLDETAILS_BOOLEAN> states(4);
    ASSERT_EQ(Details(mux.dwControlID, 4, sizeof states[0], states.data(), MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    EXPECT_EQ(states[0].fValue, 1);
    // A sum of zero shows that no second source is selected beside item 0, Line In.
    EXPECT_EQ(states[1].fValue + states[2].fValue + states[3].fValue, 0);

    // Selects item 2, Stereo Mix, by sending the state of all four items. The read-back goes into
    // a fresh zeroed vector, so a 1 there must come from the mixer.
    states = {{0}, {0}, {1}, {0}};
    ASSERT_EQ(Details(mux.dwControlID, 4, sizeof states[0], states.data(), MIXER_SETCONTROLDETAILSF_VALUE, true),
              MMSYSERR_NOERROR);
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> read(4);
    ASSERT_EQ(Details(mux.dwControlID, 4, sizeof read[0], read.data(), MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(read[2].fValue, 1);
    EXPECT_EQ(read[0].fValue, 0);

    // A single-select list takes exactly one item.
    states = {{1}, {0}, {1}, {0}};
    EXPECT_EQ(Details(mux.dwControlID, 4, sizeof states[0], states.data(), MIXER_SETCONTROLDETAILSF_VALUE, true),
              MIXERR_INVALVALUE);
    // The item count must equal the control's own: 3 against 4 is a bad parameter, not a bad
    // value.
    EXPECT_EQ(Details(mux.dwControlID, 3, sizeof states[0], states.data(), MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_INVALPARAM);
}

TEST_F(MixerTest, CaptureSourceAndPlaybackVolumes) {
    const MIXERLINEW capture = LineByType(MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    MIXERLINEW source{};
    source.cbStruct = sizeof source;
    // A source is addressed by its destination together with its index within it; index 1 is the
    // Microphone, as in the mux list.
    source.dwDestination = capture.dwDestination;
    source.dwSource = 1;
    ASSERT_EQ(mixerGetLineInfoW(obj(), &source, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    EXPECT_STREQ(source.szName, "Microphone");
    EXPECT_EQ(source.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);

    MIXERCONTROLW volume{};
    ASSERT_EQ(ControlByType(source.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume.Bounds.dwMinimum, 0u);
    EXPECT_EQ(volume.Bounds.dwMaximum, 65535u);
    MIXERCONTROLDETAILS_UNSIGNED level{1234};
    ASSERT_EQ(Details(volume.dwControlID, 0, sizeof level, &level, MIXER_SETCONTROLDETAILSF_VALUE, true), MMSYSERR_NOERROR);
    // Cleared so that 1234 can only come from the read.
    level.dwValue = 0;
    ASSERT_EQ(Details(volume.dwControlID, 0, sizeof level, &level, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(level.dwValue, 1234u);

    // Playback: the wave-out source line, then destination 0 and its volume.
    const MIXERLINEW wave = LineByType(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT);
    EXPECT_NE(wave.fdwLine & MIXERLINE_LINEF_SOURCE, 0u);
    MIXERLINEW speakers{};
    speakers.cbStruct = sizeof speakers;
    // The wave-out line is a source, so the playback volume is reached through the destination,
    // asked for by index.
    speakers.dwDestination = 0;
    ASSERT_EQ(mixerGetLineInfoW(obj(), &speakers, MIXER_GETLINEINFOF_DESTINATION | MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    ASSERT_EQ(ControlByType(speakers.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume), MMSYSERR_NOERROR);
    level.dwValue = 70000;  // brought inside the bounds
    // Unlike a bad mux selection, an out-of-range volume is accepted: 70000 is stored as the
    // maximum, 65535.
    ASSERT_EQ(Details(volume.dwControlID, 0, sizeof level, &level, MIXER_SETCONTROLDETAILSF_VALUE, true), MMSYSERR_NOERROR);
    ASSERT_EQ(Details(volume.dwControlID, 0, sizeof level, &level, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(level.dwValue, 65535u);

    // The mixer has two destinations, so index 7 names no line.
    speakers.dwDestination = 7;
    EXPECT_EQ(mixerGetLineInfoW(obj(), &speakers, MIXER_GETLINEINFOF_DESTINATION | MIXER_OBJECTF_HMIXER), MIXERR_INVALLINE);
    LineByType(MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE, MIXERR_INVALLINE);
}

TEST_F(MixerTest, InjectedErrorsComeBackFromEachCall) {
    // Looked up before any fault is set, because the cases below need valid ids while these same
    // calls are failing.
    const MIXERLINEW capture = LineByType(MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    MIXERCONTROLW mux{};
    ASSERT_EQ(ControlByType(capture.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, &mux), MMSYSERR_NOERROR);
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> states(4);

    struct Case {
        MixerCall call;
        MMRESULT result;
    };
    // Each call gets a different code, so a fault reported by the wrong call would show.
    for (const Case c : {Case{MixerCall::Open, MMSYSERR_ALLOCATED}, Case{MixerCall::GetLineInfo, MMSYSERR_NODRIVER},
                         Case{MixerCall::GetLineControls, MIXERR_INVALCONTROL},
                         Case{MixerCall::GetControlDetails, MMSYSERR_ERROR},
                         Case{MixerCall::SetControlDetails, MIXERR_INVALVALUE}}) {
        VirtualMixer::Instance().SetFault(c.call, c.result);
        MMRESULT got = MMSYSERR_NOERROR;
        switch (c.call) {
        case MixerCall::Open: {
            HMIXER other = nullptr;
            got = mixerOpen(&other, 0, 0, 0, MIXER_OBJECTF_MIXER);
            break;
        }
        // The helper returns the line and not the code, so the comparison happens inside it.
        case MixerCall::GetLineInfo: LineByType(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, c.result); got = c.result; break;
        case MixerCall::GetLineControls: got = ControlByType(capture.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, &mux); break;
        case MixerCall::GetControlDetails:
            got = Details(mux.dwControlID, 4, sizeof states[0], states.data(), MIXER_GETCONTROLDETAILSF_VALUE);
            break;
        case MixerCall::SetControlDetails:
            // A valid selection of one item, so MIXERR_INVALVALUE can come only from the injected
            // fault.
            states = {{1}, {0}, {0}, {0}};
            got = Details(mux.dwControlID, 4, sizeof states[0], states.data(), MIXER_SETCONTROLDETAILSF_VALUE, true);
            break;
        }
        EXPECT_EQ(got, c.result) << static_cast<int>(c.call);
        // MMSYSERR_NOERROR clears the fault, so the next case runs with only its own.
        VirtualMixer::Instance().SetFault(c.call, MMSYSERR_NOERROR);
    }
    EXPECT_EQ(ControlByType(capture.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, &mux), MMSYSERR_NOERROR);
}

TEST_F(MixerTest, MixerOfAnOpenWaveHandle) {
    audio::VirtualLoopback::Instance().UseManualClock();
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, 0, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    HMIXER byHandle = nullptr;
    // The same argument that carried a device id in SetUp now carries an open wave-input handle;
    // the flag decides how it is read.
    ASSERT_EQ(mixerOpen(&byHandle, reinterpret_cast<UINT_PTR>(in), 0, 0, MIXER_OBJECTF_HWAVEIN), MMSYSERR_NOERROR);
    // Starts at 99 so that the expected 0 must have been written by the call.
    UINT id = 99;
    EXPECT_EQ(mixerGetID(reinterpret_cast<HMIXEROBJ>(byHandle), &id, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    EXPECT_EQ(id, 0u);
    MIXERCAPSW caps{};
    ASSERT_EQ(mixerGetDevCapsW(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Korvelle Loopback");
    EXPECT_EQ(caps.cDestinations, 2u);
    EXPECT_EQ(mixerClose(byHandle), MMSYSERR_NOERROR);
    // A closed handle is refused the second time; the fixture's own handle is a separate one and
    // stays open.
    EXPECT_EQ(mixerClose(byHandle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    // The variable still holds the old wave handle after waveInClose, and opening a mixer through
    // it must fail.
    HMIXER stale = nullptr;
    EXPECT_EQ(mixerOpen(&stale, reinterpret_cast<UINT_PTR>(in), 0, 0, MIXER_OBJECTF_HWAVEIN), MMSYSERR_INVALHANDLE);
    EXPECT_GE(mixerGetNumDevs(), 1u);
}

}  // namespace
