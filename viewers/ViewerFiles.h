#pragma once
// What the viewers' "File" menus share: the chart-file dialogs, started in
// the current folder, 8-bit text on the clipboard, and the text exports of
// x/y pairs with their chart picture.
#include <string>
#include <vector>

#include "vcl/Chart.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"  // FileExists

// The open or save dialog for "Tee files (*.tee)|*.TEE"; false when cancelled.
bool AskChartFileToOpen(TOpenDialog* dialog, HWND owner, String& name);
bool AskChartFileToSave(TSaveDialog* dialog, HWND owner, String& name);

// Puts text on the clipboard as CF_TEXT and says so ("Text data saved in
// clipboard."), or says that the clipboard could not be opened.
void PutTextOnClipboard(const std::string& text, HWND owner, const char* caption);

// "%f" (six decimals, a point) whatever the process locale says.
void AppendFixed(std::string& text, double v);

// One line per point: "x y" of the one channel that holds points, or
// "xA yA xB yB" while both do, as many lines as the shorter one has (never a
// read past the end of either); numbers separated by gap.
std::string SeriesPairText(const TChartSeries* a, const TChartSeries* b, char gap);

// Writes the text through a temporary file and a rename (a read-only or
// unwritable target keeps its old content); when that failed, says "Could
// not write file <name>: <reason>." and returns false. Then the chart's picture goes under the name followed by
// ".wmf" (a failure of the picture is reported, the text stays).
bool WriteTextWithPicture(const std::string& text, const String& name, TChart* chart, HWND owner,
                          const char* caption);

// The viewer a chart file names by its marker line: 1 "FreqViewer1.$1964"
// (spectrum chart), 2 "FreqViewer2.$1964" (phase chart), 3
// "GenViewer1.$1964" (curve viewer), 4 "TimeViewer1.$1964" (time series),
// 0 none. Reads at most 200 lines; a line is compared, with case, after
// blanks and control characters at both ends are cut; a line longer than
// 255 characters ends the reading, as does a file that cannot be read.
int ViewerMarkerKind(const String& path);

// The curve viewer's text data: numbers separated by white space, taken in
// pairs "x y", at most capacity pairs (the rest is not read). Returns ""
// with the pairs, or why the file was refused (and no pairs): the file
// rule's reason, "it is not a text file" (control bytes), "it holds no pair
// of numbers", "line n holds text that is no number: ..." or a lone last
// number (a file cut short).
String ReadCurveText(const String& path, int capacity, std::vector<double>& x, std::vector<double>& y);

class TForm;
// How the log viewers show a viewer filled from a file: modally (tests
// put a recorder here).
extern void (*ShowViewerModally)(TForm& viewer);
