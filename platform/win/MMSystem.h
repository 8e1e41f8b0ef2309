#pragma once
// The wave-input, wave-output and mixer services, with the names, structures
// and result codes the program is written against.
//
// Texts: the W functions and structures keep their names, but every text in
// them (product names, line and control names, error texts) is UTF-8 in
// `char` arrays, because the program compares and shows them as String.
// Capacities are those of the original structures (a product name holds 31
// characters plus the terminating NUL); longer names are cut.
//
// Threading: a device fills or drains the caller's WAVEHDR blocks on its own
// thread. It publishes dwBytesRecorded before it sets WHDR_DONE in dwFlags
// (release order), so a thread that sees WHDR_DONE (WaveHeaderIsDone, or
// after the CALLBACK_EVENT event is signalled) sees the data and the count.
#include <atomic>
#include <cstdint>

#include "win/WinTypes.h"

using MMRESULT = UINT;
using MMVERSION = UINT;
using LPSTR = char*;

// Opaque device handles.
struct HWAVEIN__;
struct HWAVEOUT__;
struct HMIXER__;
struct HMIXEROBJ__;
using HWAVEIN = HWAVEIN__*;
using HWAVEOUT = HWAVEOUT__*;
using HMIXER = HMIXER__*;
// A mixer, wave-in or wave-out handle or a device id, told apart by the
// MIXER_OBJECTF_* flag of the call.
using HMIXEROBJ = HMIXEROBJ__*;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// ---------------------------------------------------------------- results --
constexpr MMRESULT MMSYSERR_BASE = 0;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;  // also: the device was lost
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMSYSERR_HANDLEBUSY = 12;
constexpr MMRESULT MMSYSERR_LASTERROR = 12;

constexpr MMRESULT WAVERR_BASE = 32;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT WAVERR_SYNC = 35;
constexpr MMRESULT WAVERR_LASTERROR = 35;
// Our own extension: the device is on a sound server that does not answer
// or has gone (a format it refuses is WAVERR_BADFORMAT).
constexpr MMRESULT WAVERR_NOTANSWERING = 36;

constexpr MMRESULT MIXERR_BASE = 1024;
constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;
constexpr MMRESULT MIXERR_LASTERROR = 1026;

constexpr UINT MAXPNAMELEN = 32;
constexpr UINT MAXERRORLENGTH = 256;
constexpr UINT MIXER_SHORT_NAME_CHARS = 16;
constexpr UINT MIXER_LONG_NAME_CHARS = 64;

// ---------------------------------------------------------- open / notify --
// Device id that stands for the default device.
constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;  // only ask whether the format is supported
constexpr DWORD WAVE_ALLOWSYNC = 0x0002;
constexpr DWORD WAVE_MAPPED = 0x0004;
constexpr DWORD WAVE_FORMAT_DIRECT = 0x0008;

constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;  // dwCallback is an HWND
constexpr DWORD CALLBACK_THREAD = 0x00020000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;  // dwCallback is an event HANDLE

// Notices. For MM_WOM_DONE / MM_WIM_DATA sent to a window: wParam is the
// device handle, lParam the address of the WAVEHDR.
constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT MM_MIXM_LINE_CHANGE = 0x3D0;
constexpr UINT MM_MIXM_CONTROL_CHANGE = 0x3D1;
constexpr UINT WOM_OPEN = MM_WOM_OPEN;
constexpr UINT WOM_CLOSE = MM_WOM_CLOSE;
constexpr UINT WOM_DONE = MM_WOM_DONE;
constexpr UINT WIM_OPEN = MM_WIM_OPEN;
constexpr UINT WIM_CLOSE = MM_WIM_CLOSE;
constexpr UINT WIM_DATA = MM_WIM_DATA;

// ----------------------------------------------------------------- formats --
constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
// Laid out as in a RIFF "fmt " chunk (18 bytes).
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;  // nSamplesPerSec * nBlockAlign
    WORD nBlockAlign;       // nChannels * wBitsPerSample / 8
    WORD wBitsPerSample;    // container size
    WORD cbSize;            // bytes that follow (22 for the extensible form)
};

struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;  // wFormatTag = WAVE_FORMAT_EXTENSIBLE, cbSize = 22
    union {
        WORD wValidBitsPerSample;  // e.g. 24 in a 32-bit container
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

constexpr DWORD SPEAKER_FRONT_LEFT = 0x1;
constexpr DWORD SPEAKER_FRONT_RIGHT = 0x2;
constexpr DWORD SPEAKER_FRONT_CENTER = 0x4;

// Standard-format bits of WAVEINCAPSW/WAVEOUTCAPSW::dwFormats:
// rate (11.025, 22.05, 44.1, 48, 96, 192 kHz) x mono/stereo x 8/16 bits.
constexpr DWORD WAVE_INVALIDFORMAT = 0x00000000;
constexpr DWORD WAVE_FORMAT_1M08 = 0x00000001;
constexpr DWORD WAVE_FORMAT_1S08 = 0x00000002;
constexpr DWORD WAVE_FORMAT_1M16 = 0x00000004;
constexpr DWORD WAVE_FORMAT_1S16 = 0x00000008;
constexpr DWORD WAVE_FORMAT_2M08 = 0x00000010;
constexpr DWORD WAVE_FORMAT_2S08 = 0x00000020;
constexpr DWORD WAVE_FORMAT_2M16 = 0x00000040;
constexpr DWORD WAVE_FORMAT_2S16 = 0x00000080;
constexpr DWORD WAVE_FORMAT_4M08 = 0x00000100;
constexpr DWORD WAVE_FORMAT_4S08 = 0x00000200;
constexpr DWORD WAVE_FORMAT_4M16 = 0x00000400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x00000800;
constexpr DWORD WAVE_FORMAT_44M08 = 0x00000100;
constexpr DWORD WAVE_FORMAT_44S08 = 0x00000200;
constexpr DWORD WAVE_FORMAT_44M16 = 0x00000400;
constexpr DWORD WAVE_FORMAT_44S16 = 0x00000800;
constexpr DWORD WAVE_FORMAT_48M08 = 0x00001000;
constexpr DWORD WAVE_FORMAT_48S08 = 0x00002000;
constexpr DWORD WAVE_FORMAT_48M16 = 0x00004000;
constexpr DWORD WAVE_FORMAT_48S16 = 0x00008000;
constexpr DWORD WAVE_FORMAT_96M08 = 0x00010000;
constexpr DWORD WAVE_FORMAT_96S08 = 0x00020000;
constexpr DWORD WAVE_FORMAT_96M16 = 0x00040000;
constexpr DWORD WAVE_FORMAT_96S16 = 0x00080000;
// 192 kHz: the four bits above the 96 kHz ones.
constexpr DWORD WAVE_FORMAT_192M08 = 0x00100000;
constexpr DWORD WAVE_FORMAT_192S08 = 0x00200000;
constexpr DWORD WAVE_FORMAT_192M16 = 0x00400000;
constexpr DWORD WAVE_FORMAT_192S16 = 0x00800000;
constexpr DWORD WAVE_FORMAT_ALL_STANDARD = 0x00FFFFFF;

// WAVEOUTCAPSW::dwSupport bits.
constexpr DWORD WAVECAPS_PITCH = 0x0001;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x0002;
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;
constexpr DWORD WAVECAPS_SYNC = 0x0010;
constexpr DWORD WAVECAPS_SAMPLEACCURATE = 0x0020;

// ----------------------------------------------------------------- headers --
constexpr DWORD WHDR_DONE = 0x00000001;       // the device has finished with the block
constexpr DWORD WHDR_PREPARED = 0x00000002;   // set by the Prepare calls
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;  // first block of a loop (output)
constexpr DWORD WHDR_ENDLOOP = 0x00000008;    // last block of a loop (output)
constexpr DWORD WHDR_INQUEUE = 0x00000010;    // queued on a device
// Our own flag: frames were lost before the first frame of this input block
// (the block does not continue the one before it).
constexpr DWORD WHDR_AFTERGAP = 0x00010000;

// A caller-owned block of samples. The caller keeps it (and lpData) alive and
// untouched from the Write/AddBuffer call until WHDR_DONE is set.
struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;   // bytes in lpData
    DWORD dwBytesRecorded;  // input: bytes filled
    DWORD_PTR dwUser;
    DWORD dwFlags;          // WHDR_*
    DWORD dwLoops;          // output: times to play a loop (on the WHDR_BEGINLOOP block)
    WAVEHDR* lpNext;
    // Output (our own use): the steady clock's nanoseconds when the device
    // handed the header back, so that a program can tell how late it took it.
    DWORD_PTR reserved;
};
using PWAVEHDR = WAVEHDR*;
using LPWAVEHDR = WAVEHDR*;

// Reads dwFlags with acquire order: when it returns true, dwBytesRecorded and
// the data written by the device are visible to the caller.
inline bool WaveHeaderIsDone(const WAVEHDR& header) {
    return (std::atomic_ref<const DWORD>(header.dwFlags).load(std::memory_order_acquire) & WHDR_DONE) != 0;
}

// -------------------------------------------------------------------- caps --
struct WAVEINCAPSW {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    char szPname[MAXPNAMELEN];  // UTF-8, at most 31 characters
    DWORD dwFormats;            // WAVE_FORMAT_1M08 ...
    WORD wChannels;
    WORD wReserved1;
};

struct WAVEOUTCAPSW {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    char szPname[MAXPNAMELEN];  // UTF-8, at most 31 characters
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;  // WAVECAPS_*
};

struct MIXERCAPSW {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    char szPname[MAXPNAMELEN];
    DWORD fdwSupport;
    DWORD cDestinations;
};

// Signature of a CALLBACK_FUNCTION callback; it runs on the device's thread.
using DRVCALLBACK = void(HANDLE device, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

// ----------------------------------------------------------- wave input --
UINT waveInGetNumDevs();
MMRESULT waveInGetDevCapsW(UINT_PTR uDeviceID, WAVEINCAPSW* pwic, UINT cbwic);
// uDeviceID: 0 .. waveInGetNumDevs()-1 or WAVE_MAPPER. With WAVE_FORMAT_QUERY
// nothing is opened (phwi may be null) and the result tells whether the
// format is supported (WAVERR_BADFORMAT if not).
MMRESULT waveInOpen(HWAVEIN* phwi, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveInClose(HWAVEIN hwi);
MMRESULT waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveInStart(HWAVEIN hwi);
MMRESULT waveInStop(HWAVEIN hwi);
// Stops and returns every queued header done (dwBytesRecorded = what was
// filled so far, possibly 0).
MMRESULT waveInReset(HWAVEIN hwi);
MMRESULT waveInGetID(HWAVEIN hwi, UINT* puDeviceID);
MMRESULT waveInGetErrorTextW(MMRESULT mmrError, char* pszText, UINT cchText);

// Our own extension: what an open device lost since it was opened. Input:
// frames that arrived while recording and reached no header (none queued, or
// the hand-over from the device was full); output: frames of silence played
// because the hand-over to the device ran dry, or because no header was
// queued between two frames of the caller's (counted when the frames after
// the gap are played; silence before the first header, after the last one
// and after a reset is no loss). Both count the overflows or underflows the
// device itself reported (deviceReports of them) as the period each came
// with, the device not telling their size.
struct WAVELOSS {
    std::uint64_t lostFrames;
    DWORD deviceReports;
};
MMRESULT waveInGetLoss(HWAVEIN hwi, WAVELOSS* loss);
MMRESULT waveOutGetLoss(HWAVEOUT hwo, WAVELOSS* loss);

// Our own extension: where an output is. framesTaken: frames the device has
// taken from headers since the open or the last reset (silence it played
// for want of a header not counted); loopFrame: the frame of the current
// loop pass it takes next (0 outside a loop). Both are read at one instant.
struct WAVEPOSITION {
    std::uint64_t framesTaken;
    DWORD loopFrame;
};
MMRESULT waveOutGetPlayPosition(HWAVEOUT hwo, WAVEPOSITION* position);
// Our own extension: a header comes back once the device has its frames,
// before they are heard, and a gap among the last of them is found only as
// they play. Waits until the device has played every frame it took (at
// most its latency and a margin), after which waveOutGetLoss counts every
// gap in them. For a caller that queues nothing more.
MMRESULT waveOutWaitPlayed(HWAVEOUT hwo);
// Our own extension: the loop being played ends the next time its pass
// reaches frame `frame` (at once when it is there now; at the end of the
// pass for 0 or a frame beyond the pass), and the header queued after it
// follows without a gap. Unlike waveOutBreakLoop it need not wait for the
// rest of a long pass: a caller that queues a tail going on with the loop's
// waveform from that frame ends the loop at a clean point.
MMRESULT waveOutBreakLoopAt(HWAVEOUT hwo, DWORD frame);

// Our own extension: starts listing the sound devices in the background
// (once per process; some sound servers take seconds to probe) and waits at
// most waitMs for the list. TRUE when it is complete. Otherwise only the
// built-in devices (ids below WAVE_BUILTIN_DEVICES in each direction) are
// known yet, the other wave functions wait for the list when called, and
// whenListed (when given) is called on the GUI thread once it is complete.
// A volume set on the default output (WAVE_MAPPER) before the list is
// complete is kept, read back as set, and set on the default device once the
// list is complete (at the latest when waveListDevices returns TRUE).
constexpr UINT WAVE_BUILTIN_DEVICES = 1;
BOOL waveListDevices(DWORD waitMs, void (*whenListed)());
// Our own extension: the other wave functions wait for the list at most a
// few seconds from the listing's start, and then go on with the devices
// known. When the listing is that late because sound servers do not answer,
// `notice` is called once on the GUI thread with a text naming them (at once
// when that happened already; a later call only changes the function). Their
// ALSA devices are listed by name meanwhile, after the built-in ones, marked
// as not answering (waveDeviceNotAnswering); the complete list replaces them
// once the servers answer.
void waveSetListingNotice(void (*notice)(const char* text));
// Our own extension: when the listing ended without the JACK devices because
// the JACK library did not answer a client open within its bound, `notice`
// is called once on the GUI thread with a text saying so (at once when that
// happened already; a later call only changes the function).
void waveSetJackNotice(void (*notice)(const char* text));
// Our own extension: TRUE for a device marked as not answering: only its
// name is known, and opening it (or asking whether it takes a format) fails
// with WAVERR_NOTANSWERING at once.
BOOL waveDeviceNotAnswering(BOOL input, UINT deviceId);

// Closing: waveInClose and waveOutClose come back within about a second
// whatever the device does. A device that does not let go in that time is
// left to finish on its own and is unusable until the program restarts
// (opening it fails with MMSYSERR_NODRIVER); the close then returns
// MMSYSERR_NODRIVER, the handle being closed all the same (unless the
// device had been reported lost before, which told the caller already).

// ---------------------------------------------------------- wave output --
UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsW(UINT_PTR uDeviceID, WAVEOUTCAPSW* pwoc, UINT cbwoc);
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveOutClose(HWAVEOUT hwo);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutPause(HWAVEOUT hwo);
MMRESULT waveOutRestart(HWAVEOUT hwo);
// Stops playing and returns every queued header done.
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutBreakLoop(HWAVEOUT hwo);
MMRESULT waveOutGetID(HWAVEOUT hwo, UINT* puDeviceID);
// Volume 0..0xFFFF per channel: left in the low word, right in the high word.
// hwo may be an open handle or a device id cast to HWAVEOUT.
MMRESULT waveOutGetVolume(HWAVEOUT hwo, DWORD* pdwVolume);
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume);
MMRESULT waveOutGetErrorTextW(MMRESULT mmrError, char* pszText, UINT cchText);

// ------------------------------------------------------------------ mixer --
constexpr DWORD MIXER_OBJECTF_HANDLE = 0x80000000;
constexpr DWORD MIXER_OBJECTF_MIXER = 0x00000000;
constexpr DWORD MIXER_OBJECTF_HMIXER = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER;
constexpr DWORD MIXER_OBJECTF_WAVEOUT = 0x10000000;
constexpr DWORD MIXER_OBJECTF_HWAVEOUT = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_WAVEOUT;
constexpr DWORD MIXER_OBJECTF_WAVEIN = 0x20000000;
constexpr DWORD MIXER_OBJECTF_HWAVEIN = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_WAVEIN;
constexpr DWORD MIXER_OBJECTF_MIDIOUT = 0x30000000;
constexpr DWORD MIXER_OBJECTF_MIDIIN = 0x40000000;
constexpr DWORD MIXER_OBJECTF_AUX = 0x50000000;
constexpr DWORD MIXER_OBJECTF_TYPEMASK = 0x70000000;

struct MIXERLINEW {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;  // MIXERLINE_LINEF_*
    DWORD_PTR dwUser;
    DWORD dwComponentType;  // MIXERLINE_COMPONENTTYPE_*
    DWORD cChannels;
    DWORD cConnections;  // sources of a destination
    DWORD cControls;
    char szShortName[MIXER_SHORT_NAME_CHARS];
    char szName[MIXER_LONG_NAME_CHARS];
    struct {
        DWORD dwType;  // MIXERLINE_TARGETTYPE_*
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        MMVERSION vDriverVersion;
        char szPname[MAXPNAMELEN];
    } Target;
};

constexpr DWORD MIXERLINE_LINEF_ACTIVE = 0x00000001;
constexpr DWORD MIXERLINE_LINEF_DISCONNECTED = 0x00008000;
constexpr DWORD MIXERLINE_LINEF_SOURCE = 0x80000000;

constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_FIRST = 0x00000000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_UNDEFINED = 0x00000000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_DIGITAL = 0x00000001;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_LINE = 0x00000002;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_MONITOR = 0x00000003;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 0x00000004;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_HEADPHONES = 0x00000005;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_TELEPHONE = 0x00000006;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 0x00000007;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_VOICEIN = 0x00000008;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_LAST = 0x00000008;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_FIRST = 0x00001000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x00001000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x00001001;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x00001002;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x00001003;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER = 0x00001004;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x00001005;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE = 0x00001006;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER = 0x00001007;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x00001008;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x00001009;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_ANALOG = 0x0000100A;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_LAST = 0x0000100A;

constexpr DWORD MIXERLINE_TARGETTYPE_UNDEFINED = 0;
constexpr DWORD MIXERLINE_TARGETTYPE_WAVEOUT = 1;
constexpr DWORD MIXERLINE_TARGETTYPE_WAVEIN = 2;
constexpr DWORD MIXERLINE_TARGETTYPE_MIDIOUT = 3;
constexpr DWORD MIXERLINE_TARGETTYPE_MIDIIN = 4;
constexpr DWORD MIXERLINE_TARGETTYPE_AUX = 5;

constexpr DWORD MIXER_GETLINEINFOF_DESTINATION = 0x00000000;
constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 0x00000001;
constexpr DWORD MIXER_GETLINEINFOF_LINEID = 0x00000002;
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x00000003;
constexpr DWORD MIXER_GETLINEINFOF_TARGETTYPE = 0x00000004;
constexpr DWORD MIXER_GETLINEINFOF_QUERYMASK = 0x0000000F;

struct MIXERCONTROLW {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;  // MIXERCONTROL_CONTROLTYPE_*
    DWORD fdwControl;     // MIXERCONTROL_CONTROLF_*
    DWORD cMultipleItems; // items of a list control
    char szShortName[MIXER_SHORT_NAME_CHARS];
    char szName[MIXER_LONG_NAME_CHARS];
    union {
        struct {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics;
};

constexpr DWORD MIXERCONTROL_CONTROLF_UNIFORM = 0x00000001;
constexpr DWORD MIXERCONTROL_CONTROLF_MULTIPLE = 0x00000002;
constexpr DWORD MIXERCONTROL_CONTROLF_DISABLED = 0x80000000;

constexpr DWORD MIXERCONTROL_CT_CLASS_MASK = 0xF0000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_CUSTOM = 0x00000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_METER = 0x10000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_SWITCH = 0x20000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_NUMBER = 0x30000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_SLIDER = 0x40000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_FADER = 0x50000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_TIME = 0x60000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_LIST = 0x70000000;
constexpr DWORD MIXERCONTROL_CT_SUBCLASS_MASK = 0x0F000000;
constexpr DWORD MIXERCONTROL_CT_SC_SWITCH_BOOLEAN = 0x00000000;
constexpr DWORD MIXERCONTROL_CT_SC_SWITCH_BUTTON = 0x01000000;
constexpr DWORD MIXERCONTROL_CT_SC_METER_POLLED = 0x00000000;
constexpr DWORD MIXERCONTROL_CT_SC_TIME_MICROSECS = 0x00000000;
constexpr DWORD MIXERCONTROL_CT_SC_TIME_MILLISECS = 0x01000000;
constexpr DWORD MIXERCONTROL_CT_SC_LIST_SINGLE = 0x00000000;
constexpr DWORD MIXERCONTROL_CT_SC_LIST_MULTIPLE = 0x01000000;
constexpr DWORD MIXERCONTROL_CT_UNITS_MASK = 0x00FF0000;
constexpr DWORD MIXERCONTROL_CT_UNITS_CUSTOM = 0x00000000;
constexpr DWORD MIXERCONTROL_CT_UNITS_BOOLEAN = 0x00010000;
constexpr DWORD MIXERCONTROL_CT_UNITS_SIGNED = 0x00020000;
constexpr DWORD MIXERCONTROL_CT_UNITS_UNSIGNED = 0x00030000;
constexpr DWORD MIXERCONTROL_CT_UNITS_DECIBELS = 0x00040000;
constexpr DWORD MIXERCONTROL_CT_UNITS_PERCENT = 0x00050000;

constexpr DWORD MIXERCONTROL_CONTROLTYPE_CUSTOM = MIXERCONTROL_CT_CLASS_CUSTOM | MIXERCONTROL_CT_UNITS_CUSTOM;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BOOLEANMETER =
    MIXERCONTROL_CT_CLASS_METER | MIXERCONTROL_CT_SC_METER_POLLED | MIXERCONTROL_CT_UNITS_BOOLEAN;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SIGNEDMETER =
    MIXERCONTROL_CT_CLASS_METER | MIXERCONTROL_CT_SC_METER_POLLED | MIXERCONTROL_CT_UNITS_SIGNED;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_PEAKMETER = MIXERCONTROL_CONTROLTYPE_SIGNEDMETER + 1;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER =
    MIXERCONTROL_CT_CLASS_METER | MIXERCONTROL_CT_SC_METER_POLLED | MIXERCONTROL_CT_UNITS_UNSIGNED;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BOOLEAN =
    MIXERCONTROL_CT_CLASS_SWITCH | MIXERCONTROL_CT_SC_SWITCH_BOOLEAN | MIXERCONTROL_CT_UNITS_BOOLEAN;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_ONOFF = MIXERCONTROL_CONTROLTYPE_BOOLEAN + 1;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUTE = MIXERCONTROL_CONTROLTYPE_BOOLEAN + 2;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MONO = MIXERCONTROL_CONTROLTYPE_BOOLEAN + 3;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_LOUDNESS = MIXERCONTROL_CONTROLTYPE_BOOLEAN + 4;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_STEREOENH = MIXERCONTROL_CONTROLTYPE_BOOLEAN + 5;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BUTTON =
    MIXERCONTROL_CT_CLASS_SWITCH | MIXERCONTROL_CT_SC_SWITCH_BUTTON | MIXERCONTROL_CT_UNITS_BOOLEAN;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_DECIBELS = MIXERCONTROL_CT_CLASS_NUMBER | MIXERCONTROL_CT_UNITS_DECIBELS;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SIGNED = MIXERCONTROL_CT_CLASS_NUMBER | MIXERCONTROL_CT_UNITS_SIGNED;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_UNSIGNED = MIXERCONTROL_CT_CLASS_NUMBER | MIXERCONTROL_CT_UNITS_UNSIGNED;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_PERCENT = MIXERCONTROL_CT_CLASS_NUMBER | MIXERCONTROL_CT_UNITS_PERCENT;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SLIDER = MIXERCONTROL_CT_CLASS_SLIDER | MIXERCONTROL_CT_UNITS_SIGNED;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_PAN = MIXERCONTROL_CONTROLTYPE_SLIDER + 1;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_QSOUNDPAN = MIXERCONTROL_CONTROLTYPE_SLIDER + 2;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_FADER = MIXERCONTROL_CT_CLASS_FADER | MIXERCONTROL_CT_UNITS_UNSIGNED;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = MIXERCONTROL_CONTROLTYPE_FADER + 1;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BASS = MIXERCONTROL_CONTROLTYPE_FADER + 2;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_TREBLE = MIXERCONTROL_CONTROLTYPE_FADER + 3;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_EQUALIZER = MIXERCONTROL_CONTROLTYPE_FADER + 4;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SINGLESELECT =
    MIXERCONTROL_CT_CLASS_LIST | MIXERCONTROL_CT_SC_LIST_SINGLE | MIXERCONTROL_CT_UNITS_BOOLEAN;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUX = MIXERCONTROL_CONTROLTYPE_SINGLESELECT + 1;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT =
    MIXERCONTROL_CT_CLASS_LIST | MIXERCONTROL_CT_SC_LIST_MULTIPLE | MIXERCONTROL_CT_UNITS_BOOLEAN;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MIXER = MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT + 1;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MICROTIME =
    MIXERCONTROL_CT_CLASS_TIME | MIXERCONTROL_CT_SC_TIME_MICROSECS | MIXERCONTROL_CT_UNITS_UNSIGNED;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MILLITIME =
    MIXERCONTROL_CT_CLASS_TIME | MIXERCONTROL_CT_SC_TIME_MILLISECS | MIXERCONTROL_CT_UNITS_UNSIGNED;

struct MIXERLINECONTROLSW {
    DWORD cbStruct;
    DWORD dwLineID;
    union {
        DWORD dwControlID;    // MIXER_GETLINECONTROLSF_ONEBYID
        DWORD dwControlType;  // MIXER_GETLINECONTROLSF_ONEBYTYPE
    };
    DWORD cControls;
    DWORD cbmxctrl;  // sizeof(MIXERCONTROLW)
    MIXERCONTROLW* pamxctrl;
};

constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0x00000000;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYID = 0x00000001;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x00000002;
constexpr DWORD MIXER_GETLINECONTROLSF_QUERYMASK = 0x0000000F;

struct MIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;  // 1: one value for all channels
    union {
        HWND hwndOwner;
        DWORD cMultipleItems;  // items of a list control
    };
    DWORD cbDetails;  // size of one element of paDetails
    void* paDetails;  // cChannels x max(1, cMultipleItems) elements
};

struct MIXERCONTROLDETAILS_LISTTEXTW {
    DWORD dwParam1;  // line id of the item's source line
    DWORD dwParam2;  // its component type
    char szName[MIXER_LONG_NAME_CHARS];
};
struct MIXERCONTROLDETAILS_BOOLEAN {
    LONG fValue;
};
struct MIXERCONTROLDETAILS_SIGNED {
    LONG lValue;
};
struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
};

constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x00000000;
constexpr DWORD MIXER_GETCONTROLDETAILSF_LISTTEXT = 0x00000001;
constexpr DWORD MIXER_GETCONTROLDETAILSF_QUERYMASK = 0x0000000F;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x00000000;
constexpr DWORD MIXER_SETCONTROLDETAILSF_CUSTOM = 0x00000001;
constexpr DWORD MIXER_SETCONTROLDETAILSF_QUERYMASK = 0x0000000F;

UINT mixerGetNumDevs();
MMRESULT mixerGetDevCapsW(UINT_PTR uMxId, MIXERCAPSW* pmxcaps, UINT cbmxcaps);
// uMxId is a mixer id, or a wave device id / handle with MIXER_OBJECTF_*
// (pointer-sized, so that a handle fits). Change notices are not offered:
// the callback must be CALLBACK_NULL.
MMRESULT mixerOpen(HMIXER* phmx, UINT_PTR uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT mixerClose(HMIXER hmx);
MMRESULT mixerGetID(HMIXEROBJ hmxobj, UINT* puMxId, DWORD fdwId);
MMRESULT mixerGetLineInfoW(HMIXEROBJ hmxobj, MIXERLINEW* pmxl, DWORD fdwInfo);
MMRESULT mixerGetLineControlsW(HMIXEROBJ hmxobj, MIXERLINECONTROLSW* pmxlc, DWORD fdwControls);
MMRESULT mixerGetControlDetailsW(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails);
MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails);
