// Reading wave format records.
#include <gtest/gtest.h>

#include "audio/MixerDevice.h"
#include "audio/PcmFormat.h"

namespace {

using audio::PcmFormat;

TEST(AudioFormat, WhichRecordsAreAccepted) {
    struct Case {
        const char* what;
        WAVEFORMATEXTENSIBLE record;
        MMRESULT expected;
    };
    auto plain = [](WORD channels, DWORD rate, WORD bits) {
        return WAVEFORMATEXTENSIBLE{audio::MakeWaveFormat(PcmFormat{channels, rate, bits, bits}), {}, 0, {}};
    };
    // Works on a copy of a valid record, so each case spells out only the fields that make it
    // differ.
    auto edit = [](WAVEFORMATEXTENSIBLE r, auto change) {
        change(r);
        return r;
    };
    const Case cases[] = {
        {"8-bit stereo", plain(2, 11025, 8), MMSYSERR_NOERROR},
        {"16-bit mono", plain(1, 44100, 16), MMSYSERR_NOERROR},
        {"24 bits in a 32-bit container", plain(2, 44100, 32), MMSYSERR_NOERROR},
        {"extensible 24 of 32", audio::MakeExtensibleFormat(PcmFormat{2, 44100, 32, 24}), MMSYSERR_NOERROR},
        {"packed 24", edit(plain(2, 44100, 16), [](auto& r) {
             // Block align (2 channels of 3 bytes) and byte rate are changed to agree with 24
             // bits, so the refusal can only come from the packed depth itself.
             r.Format.wBitsPerSample = 24;
             r.Format.nBlockAlign = 6;
             r.Format.nAvgBytesPerSec = 44100 * 6;
         }), WAVERR_BADFORMAT},
        {"three channels", edit(plain(2, 44100, 16), [](auto& r) {
             // Again consistent, 3 channels of 2 bytes making 6 per frame: the channel count alone
             // is at fault.
             r.Format.nChannels = 3;
             r.Format.nBlockAlign = 6;
             r.Format.nAvgBytesPerSec = 44100 * 6;
         }), WAVERR_BADFORMAT},
        {"block align off", edit(plain(2, 44100, 16), [](auto& r) { r.Format.nBlockAlign = 2; }), WAVERR_BADFORMAT},
        {"byte rate off", edit(plain(2, 44100, 32), [](auto& r) { r.Format.nAvgBytesPerSec = 44100 * 6; }),
         WAVERR_BADFORMAT},
        {"float tag", edit(plain(2, 44100, 32), [](auto& r) { r.Format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT; }),
         WAVERR_BADFORMAT},
        {"extensible float", edit(audio::MakeExtensibleFormat(PcmFormat{2, 44100, 32, 32}),
                                  [](auto& r) { r.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT; }),
         WAVERR_BADFORMAT},
        {"extensible too short", edit(audio::MakeExtensibleFormat(PcmFormat{2, 44100, 32, 24}),
                                      [](auto& r) { r.Format.cbSize = 0; }),
         WAVERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        PcmFormat f;
        // The parser gets only the address of the leading WAVEFORMATEX; the tag and cbSize tell it
        // whether the extensible fields follow, which is why a cbSize of 0 is refused.
        EXPECT_EQ(audio::ParseWaveFormat(&c.record.Format, &f), c.expected) << c.what;
    }
    EXPECT_EQ(audio::ParseWaveFormat(nullptr, nullptr), MMSYSERR_INVALPARAM);

    PcmFormat f;
    const WAVEFORMATEXTENSIBLE ext = audio::MakeExtensibleFormat(PcmFormat{2, 44100, 32, 24});
    ASSERT_EQ(audio::ParseWaveFormat(&ext.Format, &f), MMSYSERR_NOERROR);
    // The 32-bit container and its 24 valid bits must come back as separate values.
    EXPECT_EQ(f, (PcmFormat{2, 44100, 32, 24}));
}

TEST(AudioFormat, SamplesAreLeftJustifiedAtEveryDepth) {
    BYTE buffer[4];
    const PcmFormat f8{1, 8000, 8, 8}, f16{1, 8000, 16, 16}, f24{1, 8000, 32, 24};
    // 8-bit samples are unsigned with silence at 128, so a byte b reads as (b - 128) * 2^24: 128
    // gives 0, and 0 gives INT32_MIN.
    buffer[0] = 128;
    EXPECT_EQ(audio::ReadSample(buffer, 0, f8), 0);
    buffer[0] = 0;
    EXPECT_EQ(audio::ReadSample(buffer, 0, f8), INT32_MIN);
    // A multiple of 65536 has nothing in its low 16 bits, so it survives 16-bit storage exactly:
    // -2 is stored and scaled up again on reading.
    audio::WriteSample(buffer, 0, f16, -2 * 65536);
    EXPECT_EQ(audio::ReadSample(buffer, 0, f16), -2 * 65536);
    audio::WriteSample(buffer, 0, f24, 0x7FFFFFFF);
    EXPECT_EQ(audio::ReadSample(buffer, 0, f24), 0x7FFFFF00);  // the low byte carries nothing
}

TEST(AudioFormat, NamesAreCutWithoutSplittingACharacter) {
    char name[MAXPNAMELEN];
    audio::CopyText(name, sizeof name, "A very long sound card product name indeed");
    // 31 characters and the terminator fill MAXPNAMELEN; the trailing space stays.
    EXPECT_EQ(std::string(name), "A very long sound card product ");
    // 'é' would need bytes 31 and 32.
    audio::CopyText(name, sizeof name, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\xC3\xA9");
    // Only the first byte of the last character would fit before the terminator, so the whole
    // character goes and 30 bytes remain.
    EXPECT_EQ(std::string(name), std::string(30, 'x'));
}

}  // namespace
