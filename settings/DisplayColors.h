#pragma once
// The display colours: one shared record of nine colours that every trace,
// readout and panel of the program takes its colours from.
#include <array>
#include <cstddef>

#include "vcl/Color.h"

// Entry indexes of the record.
enum TDisplayColorEntry : int {
    dcLeft = 0,        // channel A (left)
    dcRight = 1,       // channel B (right)
    dcSum = 2,         // sum A + B
    dcDifference = 3,  // difference A - B, B - A
    dcBackground = 4,  // background of traces and readouts
    dcMainPanel = 5,   // main panel: window and control face
    dcTransfer = 6,    // transfer function A/B, B/A
    dcCross = 7,       // cross spectrum
    dcZrlc = 8,        // impedance meter readout
};

constexpr int DisplayColorCount = 9;

struct TDisplayColors {
    std::array<TColor, DisplayColorCount> Entry{};

    TColor& operator[](int index) { return Entry.at(std::size_t(index)); }
    TColor operator[](int index) const { return Entry.at(std::size_t(index)); }
};

// The record itself. It holds the defaults from program start; the early
// configuration read replaces them before anything is drawn.
extern TDisplayColors DisplayColors;

// The colours of "Restore DEFAULT colors" and "Default Conf.".
TDisplayColors DefaultDisplayColors();

// The configuration file keeps the record in section "System" under these
// keys, one per entry.
extern const char* const DisplayColorSection;
const char* DisplayColorKey(int index);

// Defaults of the early read (all nine keys) and of the full read, which
// reads only the first six entries again; entries the full read skips keep
// whatever value they have.
TColor EarlyReadDefaultColor(int index);
TColor FullReadDefaultColor(int index);
constexpr int FullReadColorCount = 6;

// The order in which the writer stores the keys: left, right, left + right,
// background, difference, transfer, main panel, cross, impedance.
extern const std::array<int, DisplayColorCount> DisplayColorWriteOrder;
