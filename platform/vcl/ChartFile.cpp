// Chart files: a versioned UTF-8 text, one property a line.
//
//   KorvelleChart 1
//     RightAxis.Title.Caption = 'marker'
//   Title.Caption = 'text'            chart, legend and axis properties
//   ...
//   Series = 'TFastLineSeries'        then the series' properties
//     Title = 'A (Left)'
//     ...
//     Points = 2                      and one line per point:
//     0.5 -3                          x y ['label'] [colour]
//     1 2.25 'a ''quoted'' label' 255
//   EndSeries
//
// Numbers are the shortest text that reads back to the same double, always
// with '.'; strings are single-quoted with a quote doubled. The reader trusts
// nothing: it reads into new series and swaps them in only when the whole
// file was good.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "vcl/Chart.h"
#include "vcl/FileRules.h"
#include "vcl/SysUtils.h"
#include "win/MemoryBudget.h"

namespace {

// The version line is this word, one blank and kVersion. The loader compares the word and the
// blank literally, so a change here makes it refuse files saved before.
constexpr const char* kMagic = "KorvelleChart";
constexpr int kVersion = 1;
// Longest line the Reader takes, 65536 characters without the line feed. A longer one fails
// instead of growing the string without limit.
constexpr std::size_t kMaxLine = 1 << 16;

// Example: it's becomes 'it''s', which Scan::Quoted turns back into it's. Line breaks don't
// survive the trip: each one is stored as a blank, because the reader works line by line and would
// take the rest of the text for a new property.
String Quote(const String& s)
{
    String out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "''";
        else if (c == '\n' || c == '\r')
            out += ' ';  // one property a line
        else
            out += c;
    }
    out += '\'';
    return out;
}

// to_chars ignores the locale, so the decimal point stays '.' on systems that display a comma. The
// shortest form of a double takes at most 24 characters, well within the buffer, which is why the
// result isn't checked.
String Num(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return String(buf, r.ptr);
}

String Bool(bool b) { return b ? "True" : "False"; }

// Gives the prefix of an axis' property keys and also the value of a series' HorizAxis and
// VertAxis. The loader matches the values through this function but spells the prefixes out
// itself, so a new name has to go into both places.
const char* AxisName(TAxisKind k)
{
    switch (k) {
    case akBottomAxis: return "BottomAxis";
    case akLeftAxis: return "LeftAxis";
    case akRightAxis: return "RightAxis";
    case akTopAxis: return "TopAxis";
    }
    // Reached only with a value outside the enumeration; the caller still gets a name that the
    // loader knows.
    return "BottomAxis";
}

// One letter per style: bold and underlined gives BU, a plain font gives an empty text. The loader
// takes the letters in any order and refuses others.
String StyleText(const TFontStyles& s)
{
    String out;
    if (s.Contains(fsBold))
        out += 'B';
    if (s.Contains(fsItalic))
        out += 'I';
    if (s.Contains(fsUnderline))
        out += 'U';
    if (s.Contains(fsStrikeOut))
        out += 'S';
    return out;
}

// Shared by saving and loading, so the two can't drift apart. A new style needs a case here and an
// entry in the loader's list of styles; otherwise it is saved under the fallback name.
const char* MarksStyleName(TSeriesMarksStyle s)
{
    switch (s) {
    case smsValue: return "smsValue";
    case smsLabel: return "smsLabel";
    case smsLabelValue: return "smsLabelValue";
    case smsXY: return "smsXY";
    }
    return "smsLabelValue";
}

// Lines through the file rule's writer: a temporary file renamed over the
// target at the end, so a failed or refused write leaves any old file as it
// was.
class AtomicWriter {
public:
    // Checks at once, so a target that can't be written is reported before any line is produced.
    explicit AtomicWriter(const String& name) : name_(name), file_(name) { Check(); }
    // Takes the text by value because it appends the line end to its own copy. Each write is
    // checked, so a full disk stops the save at that line.
    void Line(String s)
    {
        s += '\n';
        file_.Write(s);
        Check();
    }
    // Has to be the last call. Leaving the scope without it, for instance through an exception
    // from Line, doesn't put the new text in the target's place.
    void Commit()
    {
        file_.Commit();
        Check();
    }

private:
    // Turns the state of the file rule's writer into an exception. The callers therefore test no
    // results and can write line after line.
    void Check()
    {
        if (!file_.Ok())
            throw EChartFileError("Cannot write chart file \"" + name_ + "\": " + file_.Error());
    }
    String name_;
    file_rules::AtomicWriter file_;
};

// Writes the four keys that the loader's font helper knows. With the prefix Title.Font the first
// line is Title.Font.Name = '...'.
void WriteFont(AtomicWriter& w, const String& prefix, const TFont& f)
{
    w.Line(prefix + ".Name = " + Quote(f.Name()));
    w.Line(prefix + ".Height = " + IntToStr(f.Height()));
    w.Line(prefix + ".Color = " + IntToStr(std::int64_t(f.Color())));
    w.Line(prefix + ".Style = " + Quote(StyleText(f.Style())));
}

}  // namespace

// Writes in the order the loader relies on: version, right-axis caption, chart and axis
// properties, then the series blocks and End. Without includeData each series keeps its properties
// but is written with Points = 0, which loads as an empty series.
void SaveChartToFile(TChart* chart, const String& fileName, bool includeData)
{
    AtomicWriter w(fileName);
    w.Line(String(kMagic) + " " + IntToStr(kVersion));
    // The loader insists that this is the first property after the version line, so nothing may be
    // written before it.
    w.Line("  RightAxis.Title.Caption = " + Quote(chart->RightAxis()->Title()->Caption()));
    w.Line("Color = " + IntToStr(std::int64_t(chart->Color())));
    w.Line("BackWall.Color = " + IntToStr(std::int64_t(chart->BackWallColor())));
    w.Line("Legend.Visible = " + Bool(chart->LegendVisible()));
    for (auto [name, title] : {std::pair<const char*, TChartTitle*>{"Title", chart->Title()}, {"Foot", chart->Foot()}}) {
        w.Line(String(name) + ".Caption = " + Quote(title->Caption()));
        w.Line(String(name) + ".Visible = " + Bool(title->Visible()));
        WriteFont(w, String(name) + ".Font", title->GetFont());
    }
    for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis}) {
        TChartAxis* a = chart->Axis(k);
        const String p = AxisName(k);
        w.Line(p + ".Automatic = " + Bool(a->Automatic()));
        // An automatic axis takes its limits from the data, so zeros stand in for them here. Its
        // Automatic flag is written just before, and the loader keeps that flag when it sets the
        // limits.
        w.Line(p + ".Minimum = " + Num(a->Automatic() ? 0.0 : a->Minimum()));
        w.Line(p + ".Maximum = " + Num(a->Automatic() ? 0.0 : a->Maximum()));
        w.Line(p + ".Logarithmic = " + Bool(a->Logarithmic()));
        w.Line(p + ".Visible = " + Bool(a->Visible()));
        // The right axis' caption already went out as the second line and isn't written twice.
        if (k != akRightAxis)
            w.Line(p + ".Title.Caption = " + Quote(a->Title()->Caption()));
        w.Line(p + ".Title.Visible = " + Bool(a->Title()->Visible()));
        WriteFont(w, p + ".Title.Font", a->Title()->GetFont());
        WriteFont(w, p + ".LabelsFont", a->GetLabelsFont());
        w.Line(p + ".AxisValuesFormat = " + Quote(a->AxisValuesFormat()));
        w.Line(p + ".LabelsAngle = " + IntToStr(a->LabelsAngle()));
        w.Line(p + ".Increment = " + Num(a->Increment()));
        w.Line(p + ".Grid.Visible = " + Bool(a->GridVisible()));
        w.Line(p + ".Grid.Color = " + IntToStr(std::int64_t(a->GridColor())));
    }
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        const TChartSeries* s = chart->Series(i);
        w.Line("Series = " + Quote(s->KindName()));
        w.Line("  Name = " + Quote(s->Name()));
        w.Line("  Title = " + Quote(s->Title()));
        w.Line("  Color = " + IntToStr(std::int64_t(s->SeriesColor())));
        w.Line("  Active = " + Bool(s->Active()));
        w.Line("  Marks.Visible = " + Bool(s->Marks()->Visible()));
        w.Line("  Marks.Style = " + String(MarksStyleName(s->Marks()->Style())));
        w.Line("  HorizAxis = " + String(AxisName(s->HorizAxis())));
        w.Line("  VertAxis = " + String(AxisName(s->VertAxis())));
        std::vector<std::pair<String, String>> props;
        // The kind supplies finished value texts, which go out without Quote and come back
        // unchanged through ReadProperty. The loader tries the common keys first, so a kind's own
        // property must not be called Name, Title, Color or another key used above.
        s->WriteProperties(props);
        for (const auto& [k, v] : props)
            w.Line("  " + k + " = " + v);
        // Points without a finite value mean nothing outside the program.
        const int n = includeData ? s->Count() : 0;
        // These arrays are ordered by X, so the points go out ascending, and index k means the
        // same point for its label and colour.
        const double* x = s->XValues();
        const double* y = s->YValues();
        int written = 0;
        // The count precedes the points and the loader reads exactly that many lines, so this test
        // must match the one in the writing loop. Three points of which one has a NaN Y give
        // Points = 2 and two lines.
        for (int k = 0; k < n; ++k)
            written += std::isfinite(x[k]) && std::isfinite(y[k]);
        w.Line("  Points = " + IntToStr(written));
        for (int k = 0; k < n; ++k) {
            if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
                continue;
            String line = "  " + Num(x[k]) + " " + Num(y[k]);
            const TColor own = s->OwnColor(k);
            const String label = s->HasLabels() ? s->Label(k) : String();
            // The colour is recognised by its place after the label. A point with a colour but no
            // label therefore gets an empty quoted text first, as in 1 2.25 '' 255.
            if (!label.empty() || own != clTeeColor)
                line += " " + Quote(label);
            if (own != clTeeColor)
                line += " " + IntToStr(std::int64_t(own));
            w.Line(line);
        }
        w.Line("EndSeries");
    }
    // Lets the loader tell a complete file from one that was cut off between two series.
    w.Line("End");
    w.Commit();
}

// --- reading -------------------------------------------------------------------------

namespace {

// Hands out the lines of one file and counts them for error messages. It owns the stream, so an
// exception from Fail or from the parsing code closes the file during unwinding.
class Reader {
public:
    explicit Reader(const String& name) : name_(name)
    {
        String reason;
        const int fd = file_rules::OpenForReading(name, file_rules::ChartCap, reason);
        file_ = fd < 0 ? nullptr : ::fdopen(fd, "rb");
        if (!file_) {
            // A failed fdopen leaves the descriptor open, and the destructor doesn't run for an
            // object whose constructor throws, so it is closed by hand here.
            if (fd >= 0)
                ::close(fd);
            throw EChartFileError("Cannot open chart file \"" + name + "\": " + reason);
        }
        // A 1 MiB buffer, set before the first read as setvbuf requires, keeps the number of
        // system calls low for files with many points.
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~Reader()
    {
        if (file_)
            std::fclose(file_);
    }
    // The next line without its end; false at the end of the file.
    bool Next(String& line)
    {
        line.clear();
        int c;
        // Tells an empty line from the end of the file: both leave the text empty, but the line
        // had at least its line end. A last line without a line end is still returned.
        bool any = false;
        while ((c = getc_unlocked(file_)) != EOF) {
            any = true;
            // A file that grows while it is read stops at the cap.
            if (++bytes_ > file_rules::ChartCap)
                Fail("the file is larger than " + file_rules::SizeText(file_rules::ChartCap));
            if (c == '\n')
                break;
            if (line.size() >= kMaxLine)
                Fail("line too long");
            line += char(c);
        }
        // getc reports a read error as EOF too. Without this test a disk error would pass for the
        // normal end of the file.
        if (std::ferror(file_))
            Fail("read error");
        if (!any)
            return false;
        // Accepts files with CR LF line ends by dropping one trailing CR.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Counts from 1, so a Fail by the loader names the line it was just given.
        ++lineNo_;
        return true;
    }
    [[noreturn]] void Fail(const String& what) const
    {
        throw EChartFileError("Chart file \"" + name_ + "\", line " + std::to_string(lineNo_) + ": " + what);
    }

private:
    String name_;
    std::FILE* file_ = nullptr;
    int lineNo_ = 0;
    std::int64_t bytes_ = 0;
};

// A cursor over one line.
struct Scan {
    // A reference, not a copy: the text must outlive the cursor and stay unchanged while it is in
    // use.
    const String& s;
    std::size_t i = 0;
    void Blanks()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    bool End()
    {
        Blanks();
        return i >= s.size();
    }
    // Reads one token up to the next blank or tab and moves past it only on success. The whole
    // token must be a number: 1.5x fails because x isn't allowed, 1-2 because from_chars stops at
    // the second sign, and 1e999 because it is out of range.
    bool Number(double& v)
    {
        Blanks();
        const char* b = s.data() + i;
        const char* e = s.data() + s.size();
        std::size_t len = 0;
        while (b + len < e && s[i + len] != ' ' && s[i + len] != '\t')
            ++len;
        if (len == 0)
            return false;
        // Digits, sign, point and exponent only: no "nan", "inf" or hex.
        for (std::size_t k = 0; k < len; ++k) {
            const char c = b[k];
            if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
                return false;
        }
        const auto r = std::from_chars(b, b + len, v);
        if (r.ec != std::errc() || r.ptr != b + len || !std::isfinite(v))
            return false;
        i += len;
        return true;
    }
    // Leaves the cursor just behind the closing quote. For 'it''s' 7 the doubled quote adds one
    // quote and goes on, and the quote before the blank ends the text, giving it's with the 7
    // still to read. A text without a closing quote returns false with part of it already in out.
    bool Quoted(String& out)
    {
        Blanks();
        if (i >= s.size() || s[i] != '\'')
            return false;
        ++i;
        out.clear();
        while (i < s.size()) {
            if (s[i] == '\'') {
                if (i + 1 < s.size() && s[i + 1] == '\'') {
                    out += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                return true;
            }
            out += s[i++];
        }
        return false;
    }
};

// The whole text must be the number, without blanks or a plus sign. After 12x the result is false
// although out already holds 12, so callers must test the result first.
bool ParseInt(const String& v, std::int64_t& out)
{
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
}

}  // namespace

// Reads line by line in one of three states: chart level (current is null), inside a series, or
// inside its points (pointsLeft above 0). A fault at any line throws out of the loop, and the
// unique_ptrs then free the series read so far.
void LoadChartFromFile(TChart* chart, const String& fileName)
{
    // The kinds must be registered before the first Series line asks CreateSeriesOfKind for one.
    RegisterStandardSeries();
    Reader in(fileName);
    String line;
    if (!in.Next(line))
        in.Fail("empty file");
    {
        Scan sc{line};
        if (line.rfind(String(kMagic) + " ", 0) != 0)
            in.Fail("not a chart file");
        // Puts the cursor on the blank after the word, which Number skips. Version 1.5 is reported
        // as a bad version, a whole number other than kVersion as an unsupported one.
        sc.i = std::strlen(kMagic);
        double v = 0;
        if (!sc.Number(v) || !sc.End() || v != std::floor(v))
            in.Fail("bad version");
        if (v != kVersion)
            in.Fail("unsupported version " + Num(v));
    }
    // Everything is checked first and applied at the end.
    std::vector<std::function<void()>> apply;
    std::vector<std::unique_ptr<TChartSeries>> series;
    TChartSeries* current = nullptr;
    // -1 means no Points line yet, 0 that all points were read. The difference lets EndSeries
    // refuse a series that never gave its count.
    long long pointsLeft = -1;  // points still to read for the current series
    bool ended = false;
    bool first = true;

    // Handles one property line. With a current series the key belongs to that series and is set
    // at once; otherwise it belongs to the chart and is queued in apply.
    auto value = [&](const String& key, const String& text) {
        // Strings
        auto str = [&](String& out) {
            // Text behind the closing quote is refused as well.
            Scan sc{text};
            if (!sc.Quoted(out) || !sc.End())
                in.Fail("bad text for " + key);
        };
        auto boolean = [&]() {
            if (text == "True")
                return true;
            if (text == "False")
                return false;
            in.Fail("bad truth value for " + key);
        };
        // Both bounds are included. The range is checked on 64 bits, so callers can narrow the
        // result to int without overflow.
        auto integer = [&](std::int64_t lo, std::int64_t hi) {
            std::int64_t v = 0;
            if (!ParseInt(text, v) || v < lo || v > hi)
                in.Fail("bad number for " + key);
            return v;
        };
        auto number = [&]() {
            double v = 0;
            Scan sc{text};
            if (!sc.Number(v) || !sc.End())
                in.Fail("bad number for " + key);
            return v;
        };
        // Takes a 32-bit colour in signed or unsigned spelling: -1 and 4294967295 give the same
        // bits.
        auto colour = [&]() { return TColor(std::uint32_t(integer(-2147483648LL, 4294967295LL))); };
        // Shared by chart titles, axis titles and axis labels. The target is a function that finds
        // the font when the change is applied.
        auto font = [&](const String& rest, std::function<TFont*()> target) {
            if (rest == "Name") {
                String s;
                str(s);
                apply.push_back([target, s] { target()->SetName(s); });
            } else if (rest == "Height") {
                const int h = int(integer(-1000, 1000));
                apply.push_back([target, h] { target()->SetHeight(h); });
            } else if (rest == "Color") {
                const TColor c = colour();
                apply.push_back([target, c] { target()->SetColor(c); });
            } else if (rest == "Style") {
                String s;
                str(s);
                TFontStyles st;
                for (char c : s) {
                    if (c == 'B')
                        st << fsBold;
                    else if (c == 'I')
                        st << fsItalic;
                    else if (c == 'U')
                        st << fsUnderline;
                    else if (c == 'S')
                        st << fsStrikeOut;
                    else
                        in.Fail("bad font style for " + key);
                }
                apply.push_back([target, st] { target()->SetStyle(st); });
            } else {
                in.Fail("unknown property " + key);
            }
        };

        if (current) {
            TChartSeries* s = current;
            if (key == "Name") {
                String v;
                str(v);
                s->SetName(v);
            } else if (key == "Title") {
                String v;
                str(v);
                s->SetTitle(v);
            } else if (key == "Color") {
                s->SetSeriesColor(colour());
            } else if (key == "Active") {
                s->SetActive(boolean());
            } else if (key == "Marks.Visible") {
                s->Marks()->SetVisible(boolean());
            } else if (key == "Marks.Style") {
                // Compares with the names MarksStyleName writes, so the spelling must match
                // exactly.
                const TSeriesMarksStyle all[] = {smsValue, smsLabel, smsLabelValue, smsXY};
                bool ok = false;
                for (TSeriesMarksStyle m : all)
                    if (text == MarksStyleName(m)) {
                        s->Marks()->SetStyle(m);
                        ok = true;
                    }
                if (!ok)
                    in.Fail("bad marks style");
            } else if (key == "HorizAxis" || key == "VertAxis") {
                TAxisKind kind = akBottomAxis;
                bool ok = false;
                for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis})
                    if (text == AxisName(k)) {
                        kind = k;
                        ok = true;
                    }
                const bool horizontal = kind == akBottomAxis || kind == akTopAxis;
                // The axis must also have the right direction: HorizAxis = LeftAxis names a known
                // axis but is refused.
                if (!ok || horizontal != (key == "HorizAxis"))
                    in.Fail("bad axis for " + key);
                if (horizontal)
                    s->SetHorizAxis(kind);
                else
                    s->SetVertAxis(kind);
            } else if (key == "Points") {
                // The upper bound keeps the count of one series within an int, the type of
                // Count().
                const std::int64_t n = integer(0, 2000000000);
                // Two doubles per point, before anything is allocated.
                if (!memory_budget::Allows(std::size_t(n) * 2 * sizeof(double)))
                    in.Fail("too many points (" + std::to_string(n) + ")");
                pointsLeft = n;
            } else if (!s->ReadProperty(key, text)) {
                in.Fail("bad or unknown series property " + key);
            }
            return;
        }
        const std::size_t dot = key.find('.');
        // Splits at the first dot only: BottomAxis.Title.Font.Name gives BottomAxis and
        // Title.Font.Name. A key without a dot becomes the head with an empty rest.
        const String head = key.substr(0, dot), rest = dot == String::npos ? String() : key.substr(dot + 1);
        if (key == "Color") {
            const TColor c = colour();
            apply.push_back([chart, c] { chart->SetColor(c); });
        } else if (key == "BackWall.Color") {
            const TColor c = colour();
            apply.push_back([chart, c] { chart->SetBackWallColor(c); });
        } else if (key == "Legend.Visible") {
            const bool b = boolean();
            apply.push_back([chart, b] { chart->SetLegendVisible(b); });
        } else if (head == "Title" || head == "Foot") {
            TChartTitle* t = head == "Title" ? chart->Title() : chart->Foot();
            if (rest == "Caption") {
                String s;
                str(s);
                apply.push_back([t, s] { t->SetCaption(s); });
            } else if (rest == "Visible") {
                const bool b = boolean();
                apply.push_back([t, b] { t->SetVisible(b); });
            } else if (rest.rfind("Font.", 0) == 0) {
                font(rest.substr(5), [t] { return t->Font(); });
                // Setting a font through Font() notifies nobody, so the title is told separately.
                apply.push_back([t] { t->Changed(); });
            } else {
                in.Fail("unknown property " + key);
            }
        } else if (head == "BottomAxis" || head == "LeftAxis" || head == "RightAxis" || head == "TopAxis") {
            TChartAxis* a = head == "BottomAxis" ? chart->BottomAxis()
                            : head == "LeftAxis" ? chart->LeftAxis()
                            : head == "RightAxis" ? chart->RightAxis()
                                                  : chart->TopAxis();
            if (rest == "Automatic") {
                const bool b = boolean();
                apply.push_back([a, b] { a->SetAutomatic(b); });
            } else if (rest == "Minimum" || rest == "Maximum") {
                // Both limits are set together once the automatic flag is known.
                const double v = number();
                // The limit not being set is only moved when it would end up on the wrong side.
                // From 20..30, a stored 5 and 10 give 5..30 and then 5..10; from 0..1, the first
                // step raises the maximum to just above 5 and the second sets 5..10. The automatic
                // flag is read before and put back after, so setting limits doesn't change it.
                apply.push_back([a, v, isMin = rest == "Minimum"] {
                    const bool automatic = a->Automatic();
                    if (isMin)
                        a->SetMinMax(v, std::max(v, a->Maximum()));
                    else
                        a->SetMinMax(std::min(v, a->Minimum()), v);
                    a->SetAutomatic(automatic);
                });
            } else if (rest == "Logarithmic") {
                const bool b = boolean();
                apply.push_back([a, b] { a->SetLogarithmic(b); });
            } else if (rest == "Visible") {
                const bool b = boolean();
                apply.push_back([a, b] { a->SetVisible(b); });
            } else if (rest == "Title.Caption") {
                String s;
                str(s);
                apply.push_back([a, s] { a->Title()->SetCaption(s); });
            } else if (rest == "Title.Visible") {
                const bool b = boolean();
                apply.push_back([a, b] { a->Title()->SetVisible(b); });
            } else if (rest.rfind("Title.Font.", 0) == 0) {
                font(rest.substr(11), [a] { return a->Title()->Font(); });
            } else if (rest.rfind("LabelsFont.", 0) == 0) {
                font(rest.substr(11), [a] { return a->LabelsFont(); });
            } else if (rest == "AxisValuesFormat") {
                String s;
                str(s);
                apply.push_back([a, s] { a->SetAxisValuesFormat(s); });
            } else if (rest == "LabelsAngle") {
                const int v = int(integer(0, 90));
                // The range check alone would let 45 through, but labels are either level or
                // upright.
                if (v != 0 && v != 90)
                    in.Fail("bad angle");
                apply.push_back([a, v] { a->SetLabelsAngle(v); });
            } else if (rest == "Increment") {
                const double v = number();
                if (v < 0)
                    in.Fail("bad increment");
                apply.push_back([a, v] { a->SetIncrement(v); });
            } else if (rest == "Grid.Visible") {
                const bool b = boolean();
                apply.push_back([a, b] { a->SetGridVisible(b); });
            } else if (rest == "Grid.Color") {
                const TColor c = colour();
                apply.push_back([a, c] { a->SetGridColor(c); });
            } else {
                in.Fail("unknown property " + key);
            }
        } else {
            in.Fail("unknown property " + key);
        }
    };

    // Plain points collect here and go to the series in batches; the two vectors have the same
    // length throughout.
    std::vector<double> xs, ys;
    while (in.Next(line)) {
        // Blank lines may follow End, other text may not.
        if (ended) {
            Scan sc{line};
            if (!sc.End())
                in.Fail("text after the end");
            continue;
        }
        // Tested before the line is trimmed or split into key and value. While points are due, a
        // blank line or a property counts as a bad point.
        if (pointsLeft > 0) {
            Scan sc{line};
            double x = 0, y = 0;
            if (!sc.Number(x) || !sc.Number(y))
                in.Fail("bad point");
            String label;
            TColor colour = clTeeColor;
            bool hasLabel = false;
            if (!sc.End()) {
                if (!sc.Quoted(label))
                    in.Fail("bad point label");
                hasLabel = true;
                if (!sc.End()) {
                    sc.Blanks();
                    std::int64_t c = 0;
                    // The rest of the line must be the number alone, since ParseInt accepts
                    // nothing behind it.
                    if (!ParseInt(line.substr(sc.i), c) || c < -2147483648LL || c > 4294967295LL)
                        in.Fail("bad point colour");
                    colour = TColor(std::uint32_t(c));
                }
            }
            if (hasLabel || colour != clTeeColor) {
                // The waiting points go in first, so the series gets them in file order. That
                // order decides which comes first among points with equal X.
                current->AddArray(xs, ys);
                xs.clear();
                ys.clear();
                current->AddXY(x, y, label, colour);
            } else {
                xs.push_back(x);
                ys.push_back(y);
                // Keeps the two vectors at 1 MiB together, however long the series is. 150,000
                // plain points arrive as 65536, 65536 and, at the last point, 18928.
                if (xs.size() >= 65536) {
                    current->AddArray(xs, ys);
                    xs.clear();
                    ys.clear();
                }
            }
            if (--pointsLeft == 0) {
                current->AddArray(xs, ys);
                xs.clear();
                ys.clear();
            }
            continue;
        }
        if (!xs.empty()) {
            current->AddArray(xs, ys);
            xs.clear();
            ys.clear();
        }
        // Indentation is dropped here, so it has no meaning in the file.
        const String t = Trim(line);
        if (t.empty())
            continue;
        if (t == "EndSeries") {
            if (!current || pointsLeft != 0)
                in.Fail(current ? "series without its points" : "EndSeries outside a series");
            current = nullptr;
            pointsLeft = -1;
            continue;
        }
        if (t == "End") {
            if (current)
                in.Fail("series not ended");
            ended = true;
            continue;
        }
        // The first match separates key and value, so a caption such as 'a = b' keeps its own
        // equals sign.
        const std::size_t eq = t.find(" = ");
        if (eq == String::npos)
            in.Fail("expected a property");
        const String key = t.substr(0, eq), text = t.substr(eq + 3);
        // Applies to the first property of the file. The line then goes on to be handled like any
        // other, which is how the caption reaches the axis.
        if (first) {
            if (key != "RightAxis.Title.Caption")
                in.Fail("the right-axis title must come second");
            first = false;
        }
        if (key == "Series") {
            if (current)
                in.Fail("series not ended");
            String kind;
            Scan sc{text};
            if (!sc.Quoted(kind) || !sc.End())
                in.Fail("bad series kind");
            // Created without an owner, so the unique_ptr alone is responsible for it until the
            // chart takes it over.
            std::unique_ptr<TChartSeries> s(CreateSeriesOfKind(kind, nullptr));
            if (!s)
                in.Fail("unknown series kind '" + kind + "'");
            current = s.get();
            series.push_back(std::move(s));
            pointsLeft = -1;
            continue;
        }
        // Points must be the last entry of a series. This also refuses a second Points line, even
        // after Points = 0.
        if (current && pointsLeft == 0)
            in.Fail("property after the points");
        value(key, text);
    }
    // Tested before the missing End, because a file cut off inside the points lacks both and this
    // message says more.
    if (pointsLeft > 0)
        in.Fail("file ends inside the points");
    if (!ended)
        in.Fail("file ends without End");

    // All good: replace the chart's series and apply the properties.
    chart->FreeAllSeries();
    for (auto& s : series) {
        // Ownership passes from the unique_ptr to the chart. The series join in file order, which
        // becomes their order in the chart.
        TChartSeries* p = s.release();
        chart->InsertComponent(p);
        p->SetParentChart(chart);
    }
    // Runs in file order and after the series are attached, so an automatic axis that is asked for
    // its other limit measures the new data.
    for (auto& f : apply)
        f();
    // Axis title and label fonts were changed through their pointers without a notice; this one
    // call covers them.
    chart->Changed();
}
