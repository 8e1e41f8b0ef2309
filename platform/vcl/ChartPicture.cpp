// Pictures of a chart: metafile, SVG, clipboard and printing.
#include "vcl/Chart.h"
#include "vcl/ChartPainter.h"

void TChart::SaveToMetafile(const String&) {}
std::string TChart::MetafileBytes() { return {}; }
String TChart::SvgText() { return {}; }
void TChart::CopyToClipboardMetafile(bool) {}
void TChart::CopyToClipboardBitmap() {}
void TChart::Print() {}
void TChart::PrintLandscape() {}
void TChart::PrintPortrait() {}
void TChart::PrintJob(bool) {}
void SetChartPrintFileHook(std::function<String()>) {}
void SaveChartToFile(TChart*, const String&, bool) {}
void LoadChartFromFile(TChart*, const String&) {}
