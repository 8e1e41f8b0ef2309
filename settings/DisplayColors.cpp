/*
 * Holds the shared colour record and the tables behind it: two sets of defaults and the
 * configuration keys. All three tables are indexed by entry number, so their order must match
 * TDisplayColorEntry, and the lookup functions check the index before reading.
 */
#include "settings/DisplayColors.h"

#include <stdexcept>

namespace {

constexpr TColor kButtonFace = TColor(0xFF00000F);

// Indexed by entry.
constexpr std::array<TColor, DisplayColorCount> kRestoreDefaults = {
    TColor(0x00FF00), TColor(0x0000FF), TColor(0x00FFFF), TColor(0xFF00FF), TColor(0x000000),
    kButtonFace,      TColor(0xFF0000), TColor(0x000080), TColor(0xFF0000)};

// Differs from kRestoreDefaults at entries 3 and 6 only, which are white here.
constexpr std::array<TColor, DisplayColorCount> kEarlyDefaults = {
    TColor(0x00FF00), TColor(0x0000FF), TColor(0x00FFFF), TColor(0xFFFFFF), TColor(0x000000),
    kButtonFace,      TColor(0xFFFFFF), TColor(0x000080), TColor(0xFF0000)};

constexpr std::array<const char*, DisplayColorCount> kKeys = {
    "Color left Chan",          "Color Right Chan",  "Color left + Right Channel",
    "Color difference Channel", "Color Background",  "Color Main Panel",
    "Color Transfer Function",  "Color cross Channel", "Color ZRLC"};

// Throws on a bad index, since operator[] on the arrays is unchecked and -1 cast to size_t becomes
// a huge offset.
void CheckIndex(int index)
{
    if (index < 0 || index >= DisplayColorCount)
        throw std::out_of_range("display colour index");
}

}  // namespace

// The table copied here is constexpr, so it is ready before this initialiser runs.
TDisplayColors DisplayColors = DefaultDisplayColors();

const char* const DisplayColorSection = "System";

// Holds entry indexes, so reordering it changes the sequence of writing but not which key belongs
// to which colour.
const std::array<int, DisplayColorCount> DisplayColorWriteOrder = {
    dcLeft, dcRight, dcSum, dcBackground, dcDifference, dcTransfer, dcMainPanel, dcCross, dcZrlc};

TDisplayColors DefaultDisplayColors()
{
    TDisplayColors colors;
    colors.Entry = kRestoreDefaults;
    return colors;
}

const char* DisplayColorKey(int index)
{
    CheckIndex(index);
    return kKeys[std::size_t(index)];
}

TColor EarlyReadDefaultColor(int index)
{
    CheckIndex(index);
    return kEarlyDefaults[std::size_t(index)];
}

// Indexes 6 to 8 are accepted too, although FullReadColorCount stops at six.
TColor FullReadDefaultColor(int index)
{
    CheckIndex(index);
    // The full read's defaults are those of "Restore DEFAULT colors" for the
    // entries it reads; difference and transfer differ from the early read.
    return kRestoreDefaults[std::size_t(index)];
}
