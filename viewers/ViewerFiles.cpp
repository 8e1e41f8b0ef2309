/*
 * Moves chart data between the viewers and the outside: dialogs that pick a file name, series
 * turned into text for the clipboard or a file, and files read back as number pairs or recognised
 * by a marker line. Export text is built by SeriesPairText through AppendFixed, and the finished
 * string can then go to PutTextOnClipboard or WriteTextWithPicture. Reading goes through
 * file_rules with a size cap, and the contents are checked before a result is returned. The
 * functions keep no state between calls; the one shared variable is the ShowViewerModally hook.
 */
#include "viewers/ViewerFiles.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cmath>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "vcl/FileRules.h"
#include "vcl/Forms.h"
#include "win/Clipboard.h"
#include "win/Dialogs.h"

namespace {

constexpr const char* TeeFilter = "Tee files (*.tee)|*.TEE";

// One body for the open and the save dialog, which need only offer the same member functions. The
// name is left untouched when the user cancels.
template <class Dialog>
bool AskChartFile(Dialog* dialog, HWND owner, String& name)
{
    dialog->SetInitialDir(std::filesystem::current_path().string());
    dialog->SetFilter(TeeFilter);
    dialog->SetDefaultExt("tee");
    dialog->SetFileName("*.tee");
    if (!dialog->Execute(owner))
        return false;
    name = dialog->FileName();
    return true;
}

}  // namespace

bool AskChartFileToOpen(TOpenDialog* dialog, HWND owner, String& name)
{
    return AskChartFile(dialog, owner, name);
}

bool AskChartFileToSave(TSaveDialog* dialog, HWND owner, String& name)
{
    return AskChartFile(dialog, owner, name);
}

void PutTextOnClipboard(const std::string& text, HWND owner, const char* caption)
{
    if (!OpenClipboard(nullptr)) {
        MessageBoxW(owner, "Could not open clipboard.", caption, MB_ICONERROR);
        return;
    }
    EmptyClipboard();
    // The extra byte holds the closing zero, by which readers of CF_TEXT find the end of the text.
    if (HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, text.size() + 1)) {
        if (void* p = GlobalLock(block)) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(p));
            GlobalUnlock(block);
            // Unlocked first, then handed over: once the clipboard has accepted the block it
            // belongs to the system, so it is not freed here.
            SetClipboardData(CF_TEXT, block);
        }
    }
    CloseClipboard();
    MessageBoxW(owner, "Text data saved in clipboard.", caption, MB_OK);
}

void AppendFixed(std::string& text, double v)
{
    // The longest finite double has 309 digits before the point; with sign, point and six decimals
    // that is 317 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    // std::to_chars writes no closing zero, so the end comes from result.ptr.
    if (result.ec == std::errc())
        text.append(buffer, result.ptr);
}

std::string SeriesPairText(const TChartSeries* a, const TChartSeries* b, char gap)
{
    const int countA = a->Count();
    const int countB = b->Count();
    std::string text;
    if (countA > 0 && countB > 0) {
        const int lines = std::min(countA, countB);
        text.reserve(std::size_t(lines) * 48);
        for (int i = 0; i < lines; ++i) {
            AppendFixed(text, a->XValue(i));
            text += gap;
            AppendFixed(text, a->YValue(i));
            text += gap;
            AppendFixed(text, b->XValue(i));
            text += gap;
            AppendFixed(text, b->YValue(i));
            text += '\n';
        }
        return text;
    }
    // With both channels empty this picks b, the loop does not run and the text stays empty.
    const TChartSeries* s = countA > 0 ? a : b;
    text.reserve(std::size_t(s->Count()) * 24);
    for (int i = 0; i < s->Count(); ++i) {
        AppendFixed(text, s->XValue(i));
        text += gap;
        AppendFixed(text, s->YValue(i));
        text += '\n';
    }
    return text;
}

bool WriteTextWithPicture(const std::string& text, const String& name, TChart* chart, HWND owner,
                          const char* caption)
{
    String reason;
    if (!file_rules::WriteFileAtomically(name, text, reason)) {
        MessageBoxW(owner, "Could not write file " + name + ": " + reason + ".", caption, MB_ICONERROR);
        return false;
    }
    // The picture comes second, and its failure does not change the result: true means that the
    // text was written.
    try {
        chart->SaveToMetafile(name + ".wmf");
    } catch (const std::exception& e) {
        MessageBoxW(owner, e.what(), caption, MB_ICONERROR);
    }
    return true;
}

int ViewerMarkerKind(const String& path)
{
    // The order matters, because the position plus one is the returned kind: the third entry gives
    // 3.
    static const char* const markers[] = {
        "RightAxis.Title.Caption = 'FreqViewer1.$1964'", "RightAxis.Title.Caption = 'FreqViewer2.$1964'",
        "RightAxis.Title.Caption = 'GenViewer1.$1964'", "RightAxis.Title.Caption = 'TimeViewer1.$1964'"};
    // Through the file rule: a pipe or a device named like a chart file
    // neither blocks nor streams without end.
    String reason;
    const int fd = file_rules::OpenForReading(path, file_rules::ChartCap, reason);
    if (fd < 0)
        return 0;
    // 200 lines of at most 256 characters and their ends.
    struct stat st {};
    ::fstat(fd, &st);
    std::string head(static_cast<std::size_t>(std::min<off_t>(st.st_size, 200 * 257)), '\0');
    std::size_t got = 0;
    // One read may deliver less than asked for, so it repeats until the buffer is full or read
    // returns 0 or an error; what has arrived by then is still searched.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    head.resize(got);
    std::istringstream in(head);
    std::string line;
    for (int read = 0; read < 200 && std::getline(in, line); ++read) {
        // Measured before trimming, so indentation and a '\r' left by std::getline count towards
        // the 255.
        if (line.size() > 255)
            return 0;
        std::size_t first = 0, last = line.size();
        while (first < last && static_cast<unsigned char>(line[first]) <= ' ')
            ++first;
        while (last > first && static_cast<unsigned char>(line[last - 1]) <= ' ')
            --last;
        const std::string trimmed = line.substr(first, last - first);
        for (int kind = 0; kind < 4; ++kind)
            if (trimmed == markers[kind])
                return kind + 1;
    }
    return 0;
}

String ReadCurveText(const String& path, int capacity, std::vector<double>& x, std::vector<double>& y)
{
    // Emptied first, so that a refusal never leaves the caller with pairs from an earlier file.
    x.clear();
    y.clear();
    std::string text;
    String reason;
    if (!file_rules::ReadWholeFile(path, file_rules::CurveTextCap, text, reason))
        return reason;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    // The whole text is checked, including what lies beyond capacity.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && !space(c))
            return "it is not a text file";
    std::size_t at = 0;
    int line = 1;
    bool haveX = false;
    double first = 0;
    // Capacity can only be reached right after a complete pair, so haveX is false then, and words
    // after the last pair taken are not parsed.
    while (static_cast<int>(x.size()) < capacity) {
        // The comparison adds 1 for each '\n' and 0 otherwise, so "\r\n" counts as one line.
        while (at < text.size() && space(text[at]))
            line += text[at++] == '\n';
        if (at == text.size())
            break;
        const std::size_t start = at;
        while (at < text.size() && !space(text[at]))
            ++at;
        const char* b = text.data() + start;
        const char* e = text.data() + at;
        // std::from_chars takes no leading plus, so "+5" is read as "5"; a lone "+" is kept and
        // refused below.
        if (b + 1 < e && *b == '+')
            ++b;
        double v = 0;
        const auto r = std::from_chars(b, e, v);
        // The whole word must be used up: "1,5" stops at the comma and is refused. "inf" and "nan"
        // do parse, so they need the finite test.
        if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) {
            x.clear();
            y.clear();
            const std::string shown = text.substr(start, std::min<std::size_t>(at - start, 40));
            return "line " + std::to_string(line) + " holds text that is no number: " + shown;
        }
        // Line breaks do not matter for pairing: "1 2 3 4" gives (1, 2) and (3, 4) however it is
        // split.
        if (!haveX) {
            first = v;
            haveX = true;
        } else {
            x.push_back(first);
            y.push_back(v);
            haveX = false;
        }
    }
    // Tested before haveX, so a file holding just "5" is reported as having no pair, while "1 2 3"
    // is reported as cut short and loses its good pair too.
    if (x.empty())
        return "it holds no pair of numbers";
    if (haveX) {
        x.clear();
        y.clear();
        return "its last number has no pair: the file may be cut short";
    }
    return String();
}

namespace {

void ShowModally(TForm& viewer)
{
    viewer.ShowModal();
}

}  // namespace

// OpenTimeSeriesFile calls through this pointer, so it must not be null.
void (*ShowViewerModally)(TForm& viewer) = ShowModally;
