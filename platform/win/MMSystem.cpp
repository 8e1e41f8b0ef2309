// The wave and mixer functions over the devices of platform/audio.
//
// Handles are addresses of objects kept in a table; a handle that is not in
// the table is refused with MMSYSERR_INVALHANDLE. The notices of an open
// device (opened, header done, closed) go to the callback chosen at open: an
// event (CALLBACK_EVENT: set for each of them, and when the device is lost), a
// window (CALLBACK_WINDOW, delivered on the GUI thread through
// PostMessageW), or a function (CALLBACK_FUNCTION, called on the device's
// thread).
//
// After a device is lost the handle stays valid: queueing and starting fail
// with MMSYSERR_NODRIVER, while stopping, resetting, unpreparing and closing
// succeed, so the caller's clean-up runs as usual.
#include "win/MMSystem.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/DeviceRegistry.h"
#include "audio/PortAudioBackend.h"
#include "audio/WaveQueues.h"
#include "win/Events.h"
#include "win/GuiThread.h"
#include "win/WindowMessages.h"

using audio::Direction;

namespace {

using DeviceCallback = void (*)(HANDLE device, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

// Where one open device sends its notices, fixed at open. It is a plain value: the queue's
// callbacks hold their own copy, so sending needs no lookup in the handle tables and no reference
// to the object that owns the queue.
struct Notifier {
    DWORD type = CALLBACK_NULL;
    DWORD_PTR target = 0;
    DWORD_PTR instance = 0;
    void* handle = nullptr;

    // Delivers one notice; header is null for the open and close messages. Those two are sent from
    // inside the open and close calls, so a CALLBACK_FUNCTION target runs on the caller's own
    // thread for them, before the call returns.
    void Send(UINT msg, WAVEHDR* header) const {
        switch (type) {
        // An event carries neither message nor header: the waiter learns only that something
        // happened and has to look at its buffers' flags to find out what.
        case CALLBACK_EVENT:
            if (target != 0) SetEvent(reinterpret_cast<HANDLE>(target));
            break;
        case CALLBACK_WINDOW:
            PostMessageW(reinterpret_cast<HWND>(target), msg, reinterpret_cast<WPARAM>(handle),
                         reinterpret_cast<LPARAM>(header));
            break;
        case CALLBACK_FUNCTION:
            if (target != 0)
                reinterpret_cast<DeviceCallback>(target)(handle, msg, instance, reinterpret_cast<DWORD_PTR>(header), 0);
            break;
        default:
            break;
        }
    }
    // Given to the queue as its second callback, for a lost device. Window and function callers
    // get nothing here; they learn of the loss when a later call returns MMSYSERR_NODRIVER.
    void Wake() const {
        if (type == CALLBACK_EVENT && target != 0) SetEvent(reinterpret_cast<HANDLE>(target));
    }
};

// The object behind an HWAVEIN. The member order matters: members are destroyed last to first, so
// the stream goes before the queue it was opened on, also when an open fails half way.
struct WaveIn {
    UINT deviceId = 0;
    Notifier notifier;
    std::unique_ptr<audio::CaptureQueue> queue;
    std::unique_ptr<audio::DeviceStream> stream;
};

// The object behind an HWAVEOUT; here too stream must stay declared after queue. backend and index
// are kept so that volume calls made with the handle reach the device it was opened on without
// asking the registry again. backend is not owned.
struct WaveOut {
    UINT deviceId = 0;
    audio::AudioBackend* backend = nullptr;
    std::size_t index = 0;
    Notifier notifier;
    std::unique_ptr<audio::PlaybackQueue> queue;
    std::unique_ptr<audio::DeviceStream> stream;
};

// An open mixer is no more than its number. MixerFor looks the device up in the registry at each
// use, so no device pointer is kept here that could go stale.
struct Mixer {
    UINT mixerId = 0;
};

// Maps handles to open objects. A handle is only compared as a key and not dereferenced, so any
// value a caller passes can be looked up. The mutex guards the map alone, not the contents of the
// objects.
template <typename T>
struct Table {
    std::mutex mutex;
    std::map<const void*, std::shared_ptr<T>> open;

    // Returns a shared reference, so the object stays alive for the calling function even if
    // another thread removes the handle meanwhile.
    std::shared_ptr<T> Find(const void* handle) {
        std::lock_guard lock(mutex);
        const auto it = open.find(handle);
        return it == open.end() ? nullptr : it->second;
    }
    void Add(const std::shared_ptr<T>& object) {
        std::lock_guard lock(mutex);
        open[object.get()] = object;
    }
    // Takes the entry out and hands over its reference; when two threads remove the same handle,
    // the second gets null.
    std::shared_ptr<T> Remove(const void* handle) {
        std::lock_guard lock(mutex);
        const auto it = open.find(handle);
        if (it == open.end()) return nullptr;
        std::shared_ptr<T> object = it->second;
        open.erase(it);
        return object;
    }
};

// Allocated once and never deleted, so the table can still be used while static objects are being
// destroyed at exit, in whatever order that happens. The other two tables do the same.
Table<WaveIn>& WaveIns() {
    static auto* t = new Table<WaveIn>;
    return *t;
}
Table<WaveOut>& WaveOuts() {
    static auto* t = new Table<WaveOut>;
    return *t;
}
Table<Mixer>& Mixers() {
    static auto* t = new Table<Mixer>;
    return *t;
}

// The flags an open call accepts. The whole callback field is let through here, so an undefined
// value inside it is left for CheckCallback to refuse.
constexpr DWORD kOpenFlags = WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC | WAVE_MAPPED | WAVE_FORMAT_DIRECT | CALLBACK_TYPEMASK;

MMRESULT CheckCallback(DWORD flags) {
    switch (flags & CALLBACK_TYPEMASK) {
    case CALLBACK_NULL:
    case CALLBACK_EVENT:
    case CALLBACK_WINDOW:
    case CALLBACK_FUNCTION: return MMSYSERR_NOERROR;
    default: return MMSYSERR_INVALFLAG;
    }
}

// A size larger than WAVEHDR is accepted and a smaller one refused, since the callers go on to
// read and write the header's fields.
MMRESULT CheckHeader(const WAVEHDR* header, UINT size) {
    if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MMRESULT Prepare(WAVEHDR* header, UINT size) {
    // This form of test, used throughout, relies on MMSYSERR_NOERROR being zero: any other result
    // enters the branch and is returned unchanged.
    if (const MMRESULT r = CheckHeader(header, size)) return r;
    audio::StoreHeaderFlags(header, audio::LoadHeaderFlags(header) | WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

// A buffer still in a queue is refused, because the queue goes on using its header and data. One
// that was never prepared passes, so unpreparing twice succeeds.
MMRESULT Unprepare(WAVEHDR* header, UINT size) {
    if (const MMRESULT r = CheckHeader(header, size)) return r;
    const DWORD flags = audio::LoadHeaderFlags(header);
    if (flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    audio::StoreHeaderFlags(header, flags & ~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

// Fetches name, formats and channel count for both caps calls. The outputs are written only once
// the registry lookup has succeeded.
MMRESULT Caps(Direction d, UINT_PTR id, char* name, DWORD* formats, WORD* channels) {
    // The id is pointer-sized because it can also carry a handle. With 64-bit pointers -1 arrives
    // as 0xFFFFFFFFFFFFFFFF, which the next test would refuse if it were not turned into
    // WAVE_MAPPER first. A value such as 0x100000002 is refused there; a plain cast would have
    // made it device 2.
    if (id == static_cast<UINT_PTR>(-1)) id = WAVE_MAPPER;
    if (id > 0xFFFFFFFFu) return MMSYSERR_BADDEVICEID;
    audio::DeviceInfo info;
    if (const MMRESULT r = audio::DeviceRegistry::Instance().Info(d, static_cast<UINT>(id), &info)) return r;
    audio::CopyText(name, MAXPNAMELEN, info.name);
    *formats = info.formats;
    *channels = info.channels;
    return MMSYSERR_NOERROR;
}

// Returns null for a code that has no text, which GetErrorText reports as MMSYSERR_BADERRNUM.
const char* ErrorText(MMRESULT code) {
    switch (code) {
    case MMSYSERR_NOERROR: return "The operation completed successfully.";
    case MMSYSERR_ERROR: return "An unspecified error occurred in the sound device.";
    case MMSYSERR_BADDEVICEID: return "The sound device number is out of range.";
    case MMSYSERR_NOTENABLED: return "The sound device driver could not be enabled.";
    case MMSYSERR_ALLOCATED: return "The sound device is already in use.";
    case MMSYSERR_INVALHANDLE: return "The sound device handle is not valid.";
    case MMSYSERR_NODRIVER: return "The sound device is not present or has been removed.";
    case MMSYSERR_NOMEM: return "Not enough memory for the sound device.";
    case MMSYSERR_NOTSUPPORTED: return "The sound device does not support this function.";
    case MMSYSERR_BADERRNUM: return "The error number is not known.";
    case MMSYSERR_INVALFLAG: return "A flag given to the sound device is not valid.";
    case MMSYSERR_INVALPARAM: return "A parameter given to the sound device is not valid.";
    case MMSYSERR_HANDLEBUSY: return "The sound device handle is in use by another thread.";
    case WAVERR_BADFORMAT: return "The sound device does not support this sample format.";
    case WAVERR_STILLPLAYING: return "The buffer is still queued on the sound device.";
    case WAVERR_UNPREPARED: return "The buffer has not been prepared.";
    case WAVERR_SYNC: return "The sound device is synchronous and was opened without allowing it.";
    case WAVERR_NOTANSWERING: return "The sound server of the device is not answering or has gone.";
    default: return nullptr;
    }
}

MMRESULT GetErrorText(MMRESULT code, char* text, UINT capacity) {
    if (text == nullptr || capacity == 0) return MMSYSERR_INVALPARAM;
    const char* message = ErrorText(code);
    if (message == nullptr) {
        // The buffer is emptied as well, so a caller that ignores the result shows nothing instead
        // of leftover memory.
        text[0] = '\0';
        return MMSYSERR_BADERRNUM;
    }
    audio::CopyText(text, capacity, message);
    return MMSYSERR_NOERROR;
}

// The wave device a mixer call or an output-volume call names.
MMRESULT WaveOutTarget(HWAVEOUT hwo, audio::DeviceRegistry::Endpoint* out) {
    // Open handles are tried first; a value that is not in the table is then read as a device
    // number, since the volume calls take either.
    if (auto h = WaveOuts().Find(hwo)) {
        *out = audio::DeviceRegistry::Endpoint{h->backend, h->index, h->deviceId};
        return MMSYSERR_NOERROR;
    }
    const auto id = reinterpret_cast<UINT_PTR>(hwo);
    // A value too large for a device number is answered as a bad handle; cut to 32 bits it could
    // pass for some other device. -1 is let through and becomes 0xFFFFFFFF in the cast below.
    if (id > 0xFFFFFFFFu && id != static_cast<UINT_PTR>(-1)) return MMSYSERR_INVALHANDLE;
    return audio::DeviceRegistry::Instance().Resolve(Direction::Output, static_cast<UINT>(id), out);
}

// Turns each way of naming a mixer into a mixer number: by number or handle, or through a wave
// device given by number or handle. mixerId is not written by the checks that fail here.
MMRESULT MixerIdOf(UINT_PTR object, DWORD flags, UINT* mixerId) {
    auto& registry = audio::DeviceRegistry::Instance();
    // Callers pass their flags whole, query bits included; only the bits that tell the kind of
    // object are kept for the switch.
    const DWORD kind = flags & (MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_TYPEMASK);
    const auto asId = [object]() { return object == static_cast<UINT_PTR>(-1) ? WAVE_MAPPER : static_cast<UINT>(object); };
    switch (kind) {
    case MIXER_OBJECTF_MIXER:
        // Compared at full width before the cast, so a large value cannot wrap into a valid
        // number. With two mixers, 0 and 1 pass and 2 is refused; with none, 0 is refused too.
        if (object >= registry.MixerCount()) return MMSYSERR_BADDEVICEID;
        *mixerId = static_cast<UINT>(object);
        return MMSYSERR_NOERROR;
    case MIXER_OBJECTF_HMIXER: {
        auto m = Mixers().Find(reinterpret_cast<const void*>(object));
        if (!m) return MMSYSERR_INVALHANDLE;
        *mixerId = m->mixerId;
        return MMSYSERR_NOERROR;
    }
    case MIXER_OBJECTF_WAVEIN:
        return registry.MixerOf(Direction::Input, asId(), mixerId);
    case MIXER_OBJECTF_WAVEOUT:
        return registry.MixerOf(Direction::Output, asId(), mixerId);
    case MIXER_OBJECTF_HWAVEIN: {
        auto h = WaveIns().Find(reinterpret_cast<const void*>(object));
        if (!h) return MMSYSERR_INVALHANDLE;
        // Uses the device id stored at open, so the mixer found belongs to the device the handle
        // was opened on.
        return registry.MixerOf(Direction::Input, h->deviceId, mixerId);
    }
    case MIXER_OBJECTF_HWAVEOUT: {
        auto h = WaveOuts().Find(reinterpret_cast<const void*>(object));
        if (!h) return MMSYSERR_INVALHANDLE;
        return registry.MixerOf(Direction::Output, h->deviceId, mixerId);
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
}

// Gives the mixer, or null with the reason in result, so callers test the pointer and return
// result as it is. The pointer is borrowed from the registry; callers do not delete it.
audio::MixerDevice* MixerFor(HMIXEROBJ object, DWORD flags, MMRESULT* result) {
    UINT id = 0;
    *result = MixerIdOf(reinterpret_cast<UINT_PTR>(object), flags, &id);
    if (*result != MMSYSERR_NOERROR) return nullptr;
    audio::MixerDevice* mixer = audio::DeviceRegistry::Instance().Mixer(id);
    if (mixer == nullptr) *result = MMSYSERR_NODRIVER;
    return mixer;
}

}  // namespace

// -------------------------------------------------------------- device list --

namespace {

// A zero wait and an empty callback make this a mere question; waveListDevices is the call that
// can wait and ask to be told.
bool DevicesListed() { return audio::PortAudioBackend::Instance().ListInBackground(std::chrono::milliseconds(0), {}); }

// The default output may come as -1 at full pointer width or as WAVE_MAPPER, and the two differ
// where pointers are wider than UINT. Open handles are not counted as default, even when they play
// on that device.
bool IsDefaultOutput(HWAVEOUT hwo) {
    const auto id = reinterpret_cast<UINT_PTR>(hwo);
    return id == static_cast<UINT_PTR>(-1) || id == WAVE_MAPPER;
}

// A volume set on the default output before the devices are listed: which
// device that is becomes known with the list, and the volume is set on it
// then.
std::mutex defaultVolumeMutex;
// Empty when no volume is waiting. Read and written only under defaultVolumeMutex.
std::optional<DWORD> waitingDefaultVolume;

// Does nothing when no volume is waiting. The value is swapped out under the lock, so of two
// threads arriving together only one applies it, and the device is called after the lock is
// released.
void SetWaitingDefaultVolume() {
    std::optional<DWORD> volume;
    {
        std::lock_guard lock(defaultVolumeMutex);
        volume.swap(waitingDefaultVolume);
    }
    audio::DeviceRegistry::Endpoint e;
    if (volume && audio::DeviceRegistry::Instance().Resolve(Direction::Output, WAVE_MAPPER, &e) == MMSYSERR_NOERROR)
        e.backend->SetVolume(e.index, *volume);
}

}  // namespace

// whenListed goes through gui::Post, so it runs later on the GUI thread, whichever thread ends the
// listing. Without an application object Post drops it.
BOOL waveListDevices(DWORD waitMs, void (*whenListed)()) {
    std::function<void()> notify;
    if (whenListed != nullptr) notify = [whenListed] { gui::Post(whenListed); };
    if (!audio::PortAudioBackend::Instance().ListInBackground(std::chrono::milliseconds(waitMs), std::move(notify)))
        return FALSE;
    // The default output can be resolved from here on, so a volume set before the listing takes
    // effect now.
    SetWaitingDefaultVolume();
    return TRUE;
}

namespace {
// Atomic because the setter exchanges it while a call posted to the GUI thread may be reading it.
std::atomic<void (*)(const char*)> listingNotice{nullptr};
}  // namespace

// Null is ignored, so a notice can be replaced but not removed. exchange stores the new one and
// returns the old; a null old value marks the first call, the one that registers with the backend.
void waveSetListingNotice(void (*notice)(const char* text)) {
    // The servers are named once: a later call only changes who hears it.
    if (notice == nullptr || listingNotice.exchange(notice) != nullptr) return;
    audio::PortAudioBackend::Instance().OnListingLate([](const std::vector<std::string>& servers) {
        std::string names;
        // Joins the names as a sentence would: one gives "A", two give "A and B", three give "A, B
        // and C". The word "and" comes before the name for which i + 1 equals the size.
        for (std::size_t i = 0; i < servers.size(); ++i)
            names += (i == 0 ? "" : i + 1 == servers.size() ? " and " : ", ") + servers[i];
        const bool one = servers.size() == 1;
        const std::string text = std::string("The sound server") + (one ? " " : "s ") + names +
                                 (one ? " is" : " are") + " not answering. " + (one ? "Its" : "Their") +
                                 " devices are marked so in the lists until " + (one ? "it answers" : "they answer") +
                                 ".";
        // The text is captured by value because it must outlive this callback. The notice is
        // loaded only when the posted call runs, so the one set last hears it.
        gui::Post([text] {
            if (auto* notice = listingNotice.load()) notice(text.c_str());
        });
    });
}

namespace {
std::atomic<void (*)(const char*)> jackNotice{nullptr};
}  // namespace

// Arranged like waveSetListingNotice: registered with the backend once, the listener replaceable,
// and the text delivered on the GUI thread.
void waveSetJackNotice(void (*notice)(const char* text)) {
    if (notice == nullptr || jackNotice.exchange(notice) != nullptr) return;
    audio::PortAudioBackend::Instance().OnJackSilent([] {
        // The file name ends in the numeric user id, so the text is put together at run time: user
        // 1000 is told of jack_db-1000.
        const std::string text =
            "The JACK library is not answering, so the JACK devices are missing from the lists until it answers "
            "and Korvelle starts again. A JACK server may be stopped, or a JACK program that ended abnormally may "
            "hold the library's lock: ending every JACK program and removing /dev/shm/jack_db-" +
            std::to_string(::getuid()) + " frees it.";
        gui::Post([text] {
            if (auto* notice = jackNotice.load()) notice(text.c_str());
        });
    });
}

// A device the registry cannot describe also gives FALSE, so FALSE alone does not prove that the
// device answers.
BOOL waveDeviceNotAnswering(BOOL input, UINT deviceId) {
    audio::DeviceInfo info;
    return audio::DeviceRegistry::Instance().Info(input ? Direction::Input : Direction::Output, deviceId, &info) ==
               MMSYSERR_NOERROR &&
           info.notAnswering;
}

// --------------------------------------------------------------- wave input --

UINT waveInGetNumDevs() { return audio::DeviceRegistry::Instance().Count(Direction::Input); }

MMRESULT waveInGetDevCapsW(UINT_PTR uDeviceID, WAVEINCAPSW* pwic, UINT cbwic) {
    if (pwic == nullptr || cbwic < sizeof(WAVEINCAPSW)) return MMSYSERR_INVALPARAM;
    // The value may be an open handle as well as a number; a handle is replaced by the id of its
    // device.
    if (auto h = WaveIns().Find(reinterpret_cast<const void*>(uDeviceID))) uDeviceID = h->deviceId;
    // Filled in a local copy, so the caller's structure stays untouched when the lookup fails.
    WAVEINCAPSW caps{};
    if (const MMRESULT r = Caps(Direction::Input, uDeviceID, caps.szPname, &caps.dwFormats, &caps.wChannels)) return r;
    caps.vDriverVersion = 0x0100;
    *pwic = caps;
    return MMSYSERR_NOERROR;
}

// Checks flags, format and device in that order and creates nothing until all have passed. The
// device must both resolve and support the format.
MMRESULT waveInOpen(HWAVEIN* phwi, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                    DWORD fdwOpen) {
    if (fdwOpen & ~kOpenFlags) return MMSYSERR_INVALFLAG;
    if (const MMRESULT r = CheckCallback(fdwOpen)) return r;
    audio::PcmFormat format;
    if (const MMRESULT r = audio::ParseWaveFormat(pwfx, &format)) return r;
    audio::DeviceRegistry::Endpoint endpoint;
    if (const MMRESULT r = audio::DeviceRegistry::Instance().Resolve(Direction::Input, uDeviceID, &endpoint)) return r;
    if (const MMRESULT r = endpoint.backend->Supports(Direction::Input, endpoint.index, format)) return r;
    // A query ends here, before phwi is looked at: it opens nothing and may be made with a null
    // phwi.
    if (fdwOpen & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (phwi == nullptr) return MMSYSERR_INVALPARAM;

    auto handle = std::make_shared<WaveIn>();
    // The id the registry resolved, not the one asked for, so waveInGetID and mixer lookups by
    // handle name the device in use.
    handle->deviceId = endpoint.id;
    handle->notifier = Notifier{fdwOpen & CALLBACK_TYPEMASK, dwCallback, dwInstance, handle.get()};
    // Copied for the lambdas below. The handle owns the queue, so capturing the shared pointer in
    // the queue's callbacks would form a cycle and neither would be freed.
    const Notifier notifier = handle->notifier;
    handle->queue = std::make_unique<audio::CaptureQueue>(
        format, [notifier](WAVEHDR* header) { notifier.Send(MM_WIM_DATA, header); }, [notifier] { notifier.Wake(); });
    // On failure the handle goes out of scope without having been in the table; no open notice is
    // sent and phwi is left as it was.
    if (const MMRESULT r = endpoint.backend->OpenCapture(endpoint.index, *handle->queue, &handle->stream)) return r;
    // The table and phwi are both filled before the open notice goes out, so a callback can use
    // the handle at once.
    WaveIns().Add(handle);
    *phwi = reinterpret_cast<HWAVEIN>(handle.get());
    notifier.Send(MM_WIM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

// Refuses while buffers are queued and leaves the handle open, so the caller can reset and try
// again. After that the handle leaves the table first: later calls no longer find it, while h
// keeps the object alive for the remaining steps.
MMRESULT waveInClose(HWAVEIN hwi) {
    auto h = WaveIns().Find(hwi);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (h->queue->HasQueued()) return WAVERR_STILLPLAYING;
    WaveIns().Remove(hwi);
    MMRESULT r = h->stream->Close();  // detached from the device before the queue goes
    if (h->queue->Lost()) r = MMSYSERR_NOERROR;  // its loss was told already
    h->stream.reset();
    // The notifier lives in the object h still holds, so it can send after the table entry and the
    // stream have gone.
    h->notifier.Send(MM_WIM_CLOSE, nullptr);
    return r;
}

// The handle is only checked for being open. Preparing marks the header itself and records nothing
// that ties it to this device.
MMRESULT waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh) {
    if (!WaveIns().Find(hwi)) return MMSYSERR_INVALHANDLE;
    return Prepare(pwh, cbwh);
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh) {
    if (!WaveIns().Find(hwi)) return MMSYSERR_INVALHANDLE;
    return Unprepare(pwh, cbwh);
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh) {
    auto h = WaveIns().Find(hwi);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (const MMRESULT r = CheckHeader(pwh, cbwh)) return r;
    // Tested before the queue sees the header. What else can go wrong, a lost device included, is
    // answered by the queue's own result.
    if (!(audio::LoadHeaderFlags(pwh) & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    return h->queue->Add(pwh);
}

MMRESULT waveInStart(HWAVEIN hwi) {
    auto h = WaveIns().Find(hwi);
    if (!h) return MMSYSERR_INVALHANDLE;
    return h->queue->Start();
}

MMRESULT waveInStop(HWAVEIN hwi) {
    auto h = WaveIns().Find(hwi);
    if (!h) return MMSYSERR_INVALHANDLE;
    // Stop gives no result to pass on, so an open handle gets success here whatever state its
    // device is in.
    h->queue->Stop();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN hwi) {
    auto h = WaveIns().Find(hwi);
    if (!h) return MMSYSERR_INVALHANDLE;
    h->queue->Reset();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetID(HWAVEIN hwi, UINT* puDeviceID) {
    auto h = WaveIns().Find(hwi);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (puDeviceID == nullptr) return MMSYSERR_INVALPARAM;
    *puDeviceID = h->deviceId;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetLoss(HWAVEIN hwi, WAVELOSS* loss) {
    auto h = WaveIns().Find(hwi);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (loss == nullptr) return MMSYSERR_INVALPARAM;
    *loss = h->queue->Loss();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetErrorTextW(MMRESULT mmrError, char* pszText, UINT cchText) {
    return GetErrorText(mmrError, pszText, cchText);
}

// -------------------------------------------------------------- wave output --

UINT waveOutGetNumDevs() { return audio::DeviceRegistry::Instance().Count(Direction::Output); }

MMRESULT waveOutGetDevCapsW(UINT_PTR uDeviceID, WAVEOUTCAPSW* pwoc, UINT cbwoc) {
    if (pwoc == nullptr || cbwoc < sizeof(WAVEOUTCAPSW)) return MMSYSERR_INVALPARAM;
    if (auto h = WaveOuts().Find(reinterpret_cast<const void*>(uDeviceID))) uDeviceID = h->deviceId;
    WAVEOUTCAPSW caps{};
    if (const MMRESULT r = Caps(Direction::Output, uDeviceID, caps.szPname, &caps.dwFormats, &caps.wChannels)) return r;
    caps.vDriverVersion = 0x0100;
    // Reported alike for each output; the device itself is not asked.
    caps.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE;
    *pwoc = caps;
    return MMSYSERR_NOERROR;
}

// Takes the same steps as waveInOpen, with the same outcome for a query, a null phwo and a failed
// open. A rule changed in one most likely has to change in the other.
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen) {
    if (fdwOpen & ~kOpenFlags) return MMSYSERR_INVALFLAG;
    if (const MMRESULT r = CheckCallback(fdwOpen)) return r;
    audio::PcmFormat format;
    if (const MMRESULT r = audio::ParseWaveFormat(pwfx, &format)) return r;
    audio::DeviceRegistry::Endpoint endpoint;
    if (const MMRESULT r = audio::DeviceRegistry::Instance().Resolve(Direction::Output, uDeviceID, &endpoint)) return r;
    if (const MMRESULT r = endpoint.backend->Supports(Direction::Output, endpoint.index, format)) return r;
    if (fdwOpen & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (phwo == nullptr) return MMSYSERR_INVALPARAM;

    auto handle = std::make_shared<WaveOut>();
    handle->deviceId = endpoint.id;
    handle->backend = endpoint.backend;
    handle->index = endpoint.index;
    handle->notifier = Notifier{fdwOpen & CALLBACK_TYPEMASK, dwCallback, dwInstance, handle.get()};
    const Notifier notifier = handle->notifier;
    handle->queue = std::make_unique<audio::PlaybackQueue>(
        format, [notifier](WAVEHDR* header) { notifier.Send(MM_WOM_DONE, header); }, [notifier] { notifier.Wake(); });
    if (const MMRESULT r = endpoint.backend->OpenPlayback(endpoint.index, *handle->queue, &handle->stream)) return r;
    WaveOuts().Add(handle);
    *phwo = reinterpret_cast<HWAVEOUT>(handle.get());
    notifier.Send(MM_WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

// Keeps the order of waveInClose: refuse while buffers are queued, leave the table, close and drop
// the stream, then send the notice.
MMRESULT waveOutClose(HWAVEOUT hwo) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (h->queue->HasQueued()) return WAVERR_STILLPLAYING;
    WaveOuts().Remove(hwo);
    MMRESULT r = h->stream->Close();
    if (h->queue->Lost()) r = MMSYSERR_NOERROR;  // its loss was told already
    h->stream.reset();
    h->notifier.Send(MM_WOM_CLOSE, nullptr);
    return r;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
    if (!WaveOuts().Find(hwo)) return MMSYSERR_INVALHANDLE;
    return Prepare(pwh, cbwh);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
    if (!WaveOuts().Find(hwo)) return MMSYSERR_INVALHANDLE;
    return Unprepare(pwh, cbwh);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (const MMRESULT r = CheckHeader(pwh, cbwh)) return r;
    if (!(audio::LoadHeaderFlags(pwh) & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    return h->queue->Write(pwh);
}

MMRESULT waveOutPause(HWAVEOUT hwo) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    // Pause gives no result, so the loss has to be asked for here; waveOutWrite does without this
    // test because it returns the queue's answer.
    if (h->queue->Lost()) return MMSYSERR_NODRIVER;
    h->queue->Pause();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT hwo) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (h->queue->Lost()) return MMSYSERR_NODRIVER;
    h->queue->Restart();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    h->queue->Reset();
    return MMSYSERR_NOERROR;
}

// Succeeds on a lost device too, unlike waveOutBreakLoopAt, which names a frame and answers
// MMSYSERR_NODRIVER.
MMRESULT waveOutBreakLoop(HWAVEOUT hwo) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    h->queue->BreakLoop();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutBreakLoopAt(HWAVEOUT hwo, DWORD frame) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (h->queue->Lost()) return MMSYSERR_NODRIVER;
    h->queue->EndLoopAt(frame);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPlayPosition(HWAVEOUT hwo, WAVEPOSITION* position) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (position == nullptr) return MMSYSERR_INVALPARAM;
    // The queue counts the loop frame in size_t, so it goes through a local before being narrowed
    // to the DWORD of the structure.
    std::size_t loopFrame = 0;
    h->queue->Position(&position->framesTaken, &loopFrame);
    position->loopFrame = static_cast<DWORD>(loopFrame);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWaitPlayed(HWAVEOUT hwo) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    // Find has released the table's lock by now, so other outputs can be opened and looked up
    // while this thread waits.
    if (h->stream) h->stream->WaitPlayed();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetID(HWAVEOUT hwo, UINT* puDeviceID) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (puDeviceID == nullptr) return MMSYSERR_INVALPARAM;
    *puDeviceID = h->deviceId;
    return MMSYSERR_NOERROR;
}

// Three cases for the default output: not listed with a volume waiting, that volume is the answer;
// not listed with none waiting, the device is asked; listed, a waiting volume is applied and the
// device is asked.
MMRESULT waveOutGetVolume(HWAVEOUT hwo, DWORD* pdwVolume) {
    if (pdwVolume == nullptr) return MMSYSERR_INVALPARAM;
    if (IsDefaultOutput(hwo)) {
        if (!DevicesListed()) {
            std::lock_guard lock(defaultVolumeMutex);
            if (waitingDefaultVolume) {
                *pdwVolume = *waitingDefaultVolume;
                return MMSYSERR_NOERROR;
            }
        } else {
            // Applied before the device is read, so the level returned below takes a volume set
            // earlier into account.
            SetWaitingDefaultVolume();
        }
    }
    audio::DeviceRegistry::Endpoint e;
    if (const MMRESULT r = WaveOutTarget(hwo, &e)) return r;
    return e.backend->GetVolume(e.index, pdwVolume);
}

// For the default output before the listing, the volume is only stored and success returned; a
// handle or an explicit device number goes straight to its device.
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume) {
    if (IsDefaultOutput(hwo)) {
        // Held from the reset through the listing test to the store. SetWaitingDefaultVolume takes
        // the same lock, so it finds the new volume or none, not one in between.
        std::lock_guard lock(defaultVolumeMutex);
        // An older waiting volume is dropped even when the devices are listed; otherwise a later
        // SetWaitingDefaultVolume would put it over the one being set now.
        waitingDefaultVolume.reset();
        if (!DevicesListed()) {
            waitingDefaultVolume = dwVolume;
            return MMSYSERR_NOERROR;
        }
    }
    audio::DeviceRegistry::Endpoint e;
    if (const MMRESULT r = WaveOutTarget(hwo, &e)) return r;
    return e.backend->SetVolume(e.index, dwVolume);
}

MMRESULT waveOutGetLoss(HWAVEOUT hwo, WAVELOSS* loss) {
    auto h = WaveOuts().Find(hwo);
    if (!h) return MMSYSERR_INVALHANDLE;
    if (loss == nullptr) return MMSYSERR_INVALPARAM;
    *loss = h->queue->Loss();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetErrorTextW(MMRESULT mmrError, char* pszText, UINT cchText) {
    return GetErrorText(mmrError, pszText, cchText);
}

// -------------------------------------------------------------------- mixer --

UINT mixerGetNumDevs() { return audio::DeviceRegistry::Instance().MixerCount(); }

MMRESULT mixerGetDevCapsW(UINT_PTR uMxId, MIXERCAPSW* pmxcaps, UINT cbmxcaps) {
    if (pmxcaps == nullptr || cbmxcaps < sizeof(MIXERCAPSW)) return MMSYSERR_INVALPARAM;
    MMRESULT r;
    // The value alone does not tell its kind, so the table decides: an open mixer's handle is used
    // as such, anything else is taken as a mixer number and checked against the count.
    const DWORD kind = Mixers().Find(reinterpret_cast<const void*>(uMxId)) ? MIXER_OBJECTF_HMIXER : MIXER_OBJECTF_MIXER;
    audio::MixerDevice* mixer = MixerFor(reinterpret_cast<HMIXEROBJ>(uMxId), kind, &r);
    if (mixer == nullptr) return r;
    MIXERCAPSW caps{};
    caps.vDriverVersion = 0x0100;
    audio::CopyText(caps.szPname, MAXPNAMELEN, mixer->Name());
    caps.cDestinations = mixer->Destinations();
    *pmxcaps = caps;
    return MMSYSERR_NOERROR;
}

// The callback and instance arguments are ignored, and a request for any callback is refused, as
// no mixer notices are sent from here.
MMRESULT mixerOpen(HMIXER* phmx, UINT_PTR uMxId, DWORD_PTR, DWORD_PTR, DWORD fdwOpen) {
    if (phmx == nullptr) return MMSYSERR_INVALPARAM;
    if ((fdwOpen & CALLBACK_TYPEMASK) != CALLBACK_NULL) return MMSYSERR_NOTSUPPORTED;
    MMRESULT r;
    UINT id = 0;
    // fdwOpen also says what uMxId is, so a mixer can be opened by way of a wave device or its
    // handle.
    if ((r = MixerIdOf(uMxId, fdwOpen, &id))) return r;
    audio::MixerDevice* mixer = audio::DeviceRegistry::Instance().Mixer(id);
    if (mixer == nullptr) return MMSYSERR_NODRIVER;
    // The handle is made only after the device has opened, so a failure leaves nothing in the
    // table and phmx unchanged.
    if ((r = mixer->Open())) return r;
    auto handle = std::make_shared<Mixer>(Mixer{id});
    Mixers().Add(handle);
    *phmx = reinterpret_cast<HMIXER>(handle.get());
    return MMSYSERR_NOERROR;
}

// Remove returns the object it took out, so a handle that is unknown or closed already gives
// MMSYSERR_INVALHANDLE.
MMRESULT mixerClose(HMIXER hmx) { return Mixers().Remove(hmx) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }

MMRESULT mixerGetID(HMIXEROBJ hmxobj, UINT* puMxId, DWORD fdwId) {
    if (puMxId == nullptr) return MMSYSERR_INVALPARAM;
    return MixerIdOf(reinterpret_cast<UINT_PTR>(hmxobj), fdwId, puMxId);
}

// The flags do two jobs: MixerFor reads the object kind from them, and the device gets only the
// query bits. The structure is passed on unchecked here, so judging it is up to the device. The
// three calls below follow the same pattern, each with its own query mask.
MMRESULT mixerGetLineInfoW(HMIXEROBJ hmxobj, MIXERLINEW* pmxl, DWORD fdwInfo) {
    MMRESULT r;
    audio::MixerDevice* mixer = MixerFor(hmxobj, fdwInfo, &r);
    return mixer == nullptr ? r : mixer->GetLineInfo(pmxl, fdwInfo & MIXER_GETLINEINFOF_QUERYMASK);
}

MMRESULT mixerGetLineControlsW(HMIXEROBJ hmxobj, MIXERLINECONTROLSW* pmxlc, DWORD fdwControls) {
    MMRESULT r;
    audio::MixerDevice* mixer = MixerFor(hmxobj, fdwControls, &r);
    return mixer == nullptr ? r : mixer->GetLineControls(pmxlc, fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK);
}

MMRESULT mixerGetControlDetailsW(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails) {
    MMRESULT r;
    audio::MixerDevice* mixer = MixerFor(hmxobj, fdwDetails, &r);
    return mixer == nullptr ? r : mixer->GetControlDetails(pmxcd, fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK);
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails) {
    MMRESULT r;
    audio::MixerDevice* mixer = MixerFor(hmxobj, fdwDetails, &r);
    return mixer == nullptr ? r : mixer->SetControlDetails(pmxcd, fdwDetails & MIXER_SETCONTROLDETAILSF_QUERYMASK);
}
