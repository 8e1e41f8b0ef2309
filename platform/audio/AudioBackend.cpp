#include "audio/AudioBackend.h"

namespace audio {

DWORD StandardFormatBits(unsigned minRate, unsigned maxRate, unsigned channels) {
    // Per rate: mono 8, stereo 8, mono 16, stereo 16 (four bits each).
    static constexpr unsigned kRates[] = {11025, 22050, 44100, 48000, 96000, 192000};
    DWORD bits = 0;
    for (unsigned r = 0; r < 6; ++r) {
        if (kRates[r] < minRate || kRates[r] > maxRate) continue;
        DWORD row = 0x5;                 // mono 8 and mono 16
        if (channels >= 2) row |= 0xA;   // stereo 8 and stereo 16
        bits |= row << (4 * r);
    }
    return bits;
}

}  // namespace audio
