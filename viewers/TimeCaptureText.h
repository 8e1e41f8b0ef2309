/*
 * Holds the wording of the time-series viewer's messages, its text-file filter and the marker that
 * identifies its chart files. The constants are inline, so several source files can include this
 * header without duplicate definitions. The spectrum code takes its box title and warnings from
 * here and shows them unchanged, with no placeholders to fill in.
 */
#pragma once
// The time-series viewer's own texts.
namespace TimeViewerText {

inline constexpr const char* BoxCaption = "Korvelle";
// ViewerMarkerKind compares against its own literal with this same text, case included, so a
// change here must be made there too or the two no longer agree.
inline constexpr const char* Marker = "TimeViewer1.$1964";
inline constexpr const char* ClosingWhileA = "It is not possible to close window while converting A channel.";
inline constexpr const char* ClosingWhileB = "It is not possible to close window while converting B channel.";
inline constexpr const char* ComputeAgain = "Compute again (overwriting previous converted data)?";
inline constexpr const char* NoPointsA = "There are no points in channel A.";
inline constexpr const char* NoPointsB = "There are no points in channel B.";
inline constexpr const char* NoPointsSum = "There are no points in channel A+B.";
inline constexpr const char* OriginalOnly = "KL can convert original samples only  -- Click restore and retry.";
// Names the progress bar as the way to stop, where the text for B names the STOP button, so the
// two cannot be merged. The joined pieces need the blank before the closing quote.
inline constexpr const char* LongWarningA =
    "WARNING the number of points you have selected could require a very long time to be converted; You can stop "
    "the process at any moment by clicking the progress bar.";
inline constexpr const char* LongWarningB =
    "WARNING the number of points you have selected could require a very long time to be converted; You can stop "
    "the process at any moment by clicking the STOP button.";
inline constexpr const char* NoRamA = "Problems allocating RAM. Try select less points.";
inline constexpr const char* NoRamB = "Problems allocating RAM. Try selecting less points.";
inline constexpr const char* StopA = "Stop the process (convert A)?";
inline constexpr const char* StopB = "Stop the process (convert B)?";
inline constexpr const char* LoadFirst = "Load a file before to compute spectrum.";
inline constexpr const char* FromConverted =
    "You cannot compute spectrum from converted values; deselect D/A and try again.";
// Serves both SpectrumChecks and the range test in ComputeSpectrum.
inline constexpr const char* NoSpectrumPoints = "There are no points to compute spectrum.";
inline constexpr const char* NoSpectrumOfXY = "An XY capture has no time axis to compute a spectrum from.";
inline constexpr const char* NoSpectrumRam = "Problems allocating RAM. Try select less points.";
inline constexpr const char* NotScopeFile =
    "The .TEE file you are going to read seems not created with scope capture. Try another viewer windows.";
inline constexpr const char* Overwrite = "File already exist. Overwrite?";
inline constexpr const char* PictureInClipboard = "Data saved in Windows Clipboard.";
inline constexpr const char* TextFilter = "Text files (*.txt)|*.TXT";

}  // namespace TimeViewerText
