// The rich-text reader: the formats the help topics use, and any input
// taken without a crash or unbounded memory.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/HostileFiles.h"
#include "vcl/FileRules.h"
#include "vcl/RichEdit.h"
#include "vcl/RichText.h"

namespace {

using richtext::Parse;

TEST(RichText, PlainTextOfTheFormatsTopicsUse)
{
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 One\\par Two\\par}", "One\nTwo"},
        {"{\\rtf1 no final mark}", "no final mark"},
        {"{\\rtf1 a\\line b\\tab c\\par}", "a\nb\tc"},
        {"{\\rtf1 caf\\'e9 \\'80 \\'4}", "caf\u00e9 \u20ac "},                // cut escape at the end
        {"{\\rtf1\\uc1 \\u8364? euro \\u-3913? x}", "\u20ac euro \uf0b7 x"},  // negative: upper half
        {"{\\rtf1\\uc0 \\u65 B}", "AB"},
        {"{\\rtf1 \\{braces\\} and \\\\}", "{braces} and \\"},
        {"{\\rtf1{\\*\\unknown skipped {nested} text}shown}", "shown"},
        {"{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}body}", "body"},
        {"{\\rtf1 x}}}} y", "x y"},                        // closing braces too many
        {"{\\rtf1 {{{{ deep", " deep"},                     // never closed
        {"{\\rtf1 a\\bin5 HELLOb}", "ab"},                  // binary data skipped
        {"{\\rtf1 a\\bin999999999999 rest}", "a"},          // a count past the end
        {"{\\rtf1 a\\", "a"},                               // cut control
        {"{\\rtf1 \\averyveryveryverylongcontrolwordthatgoesonandonandon123456789012345 z}", "z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.rtf).PlainText(), c.text) << c.rtf;
}

TEST(RichText, CharacterAndParagraphFormats)
{
    // The colour table opens with an empty entry, which takes index 0 as the default colour, so
    // \cf1 means the red one.
    const auto doc = Parse(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fswiss Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
        "\\pard\\li360\\fi-240\\sa40\\sb160 plain \\b bold\\b0 \\i\\fs28 italic\\i0\\fs24 \\f1\\cf1 red\\par"
        "\\pard next\\par}");
    ASSERT_EQ(doc.paragraphs.size(), 2u);
    const auto& p = doc.paragraphs[0];
    EXPECT_EQ(p.leftIndent, 360);
    // Relative to the left indent, in twips: the first line starts at 360 - 240 = 120, hanging out
    // to the left of the others.
    EXPECT_EQ(p.firstIndent, -240);
    EXPECT_EQ(p.spaceAfter, 40);
    EXPECT_EQ(p.spaceBefore, 160);
    // The blank after a control word belongs to it: "\\b0 \\i" joins the runs.
    ASSERT_EQ(p.runs.size(), 4u);
    EXPECT_EQ(p.runs[0].text, u"plain ");
    EXPECT_FALSE(p.runs[0].bold);
    EXPECT_EQ(p.runs[1].text, u"bold");
    EXPECT_TRUE(p.runs[1].bold);
    EXPECT_EQ(p.runs[2].text, u"italic");
    EXPECT_TRUE(p.runs[2].italic);
    EXPECT_FALSE(p.runs[2].bold);
    EXPECT_EQ(p.runs[2].halfPoints, 28);
    EXPECT_EQ(p.runs[3].text, u"red");
    // \fs counts half points, so the run went back from 14 to 12 point by \fs24, while \i0 ended
    // the italics.
    EXPECT_EQ(p.runs[3].halfPoints, 24);
    EXPECT_TRUE(p.runs[3].coloured);
    // Red is the high byte here: 0xRRGGBB.
    EXPECT_EQ(p.runs[3].colour, 0xFF0000u);
    EXPECT_EQ(p.runs[3].font, 1);
    ASSERT_EQ(doc.fonts.size(), 2u);
    EXPECT_EQ(doc.fonts[0], "Arial");
    EXPECT_EQ(doc.fonts[1], "Courier New");
    EXPECT_EQ(doc.paragraphs[1].leftIndent, 0);  // \pard resets
    // A colour past the table is the default colour.
    EXPECT_FALSE(Parse("{\\rtf1{\\colortbl ;}\\cf9 x}").paragraphs[0].runs[0].coloured);
}

// Input that is valid in form but extreme in size. A reader that called itself for each brace
// could run out of stack at 200000 levels, and one that sized its font table by the highest number
// would ask for gigabytes.
TEST(RichText, DeepNestingAndHugeNumbersStayBounded)
{
    std::string deep = "{\\rtf1 ";
    deep += std::string(200000, '{');
    deep += "inner";
    deep += std::string(200000, '}');
    deep += " after}";
    EXPECT_EQ(Parse(deep).PlainText(), "inner after");
    // Font numbers and sizes far out of range keep nothing huge.
    const auto doc = Parse("{\\rtf1{\\fonttbl{\\f2147483647 Big;}{\\f-5 Neg;}}\\fs99999999999 x\\li-99999999 y}");
    // Neither 2147483647 nor -5 may make an entry, not even an empty one.
    EXPECT_TRUE(doc.fonts.empty());
    // The blank after each number only ends its control word, so nothing stands between x and y.
    EXPECT_EQ(doc.PlainText(), "xy");
    EXPECT_LE(doc.paragraphs[0].runs[0].halfPoints, 3276);
}

// Runs the reader over the real topics. The size check asks that a file be at most a sixteenth of
// the cap, which at 256 KiB is 16 KiB.
TEST(RichText, EveryHelpTopicReadsAsText)
{
    const std::filesystem::path folder = std::filesystem::path(KORVELLE_SOURCE_DIR) / "Help";
    int topics = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf")
            continue;
        ++topics;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const auto doc = Parse(bytes.str());
        const std::string text = doc.PlainText();
        SCOPED_TRACE(entry.path().filename().string());
        // The reader's cap leaves every topic ample room.
        EXPECT_LE(std::int64_t(entry.file_size()) * 16, file_rules::HelpTopicCap);
        EXPECT_GT(doc.paragraphs.size(), 2u);
        // A backslash, a brace or a font name in the text would mean that markup or the font table
        // had leaked into it.
        EXPECT_EQ(text.find('\\'), std::string::npos);
        EXPECT_EQ(text.find('{'), std::string::npos);
        EXPECT_EQ(text.find("Arial"), std::string::npos);
        // The title is the first paragraph, in bold.
        ASSERT_FALSE(doc.paragraphs.empty());
        ASSERT_FALSE(doc.paragraphs[0].runs.empty());
        EXPECT_TRUE(doc.paragraphs[0].runs[0].bold);
    }
    // Without this count a folder with no topics would pass, as the loop would check nothing.
    EXPECT_GT(topics, 20);
}

TEST(RichEdit, ShowsTheDocumentAndPlainLines)
{
    TRichEdit box(nullptr);
    box.LoadRichText("{\\rtf1\\pard\\b Title\\b0\\par\\pard\\li360 body \\'e9\\par}");
    EXPECT_EQ(box.PlainText(), "Title\nbody \u00e9");
    box.Clear();
    EXPECT_EQ(box.PlainText(), "");
    // After Clear the first line added gets no newline before it.
    box.AddLine("one line");
    EXPECT_EQ(box.PlainText(), "one line");
    String reason;
    // A failed load gives the system's error text as its reason and leaves the shown text alone.
    EXPECT_FALSE(box.LoadFromFile("/nonexistent/topic.rtf", reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(box.PlainText(), "one line");
}

TEST(RichEdit, TopicsUpToTheCapLoadAndLargerOnesAreRefusedUnread)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("topic.rtf").toStdString();
    // A topic of exactly the cap: a title, then words.
    std::string topic = "{\\rtf1 Title\\par ";
    const std::string tail = "\\par}";
    // Words are 5 bytes, so the loop can overshoot by up to 4. The resize cuts that off and leaves
    // exactly room for the 5 bytes of the tail: 262139 + 5 = 262144.
    while (topic.size() + tail.size() < std::size_t(file_rules::HelpTopicCap))
        topic += "word ";
    topic.resize(std::size_t(file_rules::HelpTopicCap) - tail.size(), ' ');
    topic += tail;
    ASSERT_EQ(std::int64_t(topic.size()), file_rules::HelpTopicCap);
    const struct {
        const char* what;
        std::int64_t size;
        bool loads;
    } cases[] = {
        {"a topic of the cap", file_rules::HelpTopicCap, true},
        {"a byte over the cap", file_rules::HelpTopicCap + 1, false},
        {"200 MB", 200'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, as the truncate of the case before may have changed the
        // length. Growing the file adds zero bytes after the closing brace.
        hostile::WriteAll(path, topic);
        // Sparse: over the cap without taking the disk.
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        // Starts with a line of its own, so a refused load can be seen to leave the box as it was.
        TRichEdit box(nullptr);
        box.AddLine("before");
        String reason;
        // Taken right before the load, so the difference is what the load read. The 64 KiB allowed
        // on refusal is a quarter of the cap, so reading even the topic itself would exceed it.
        const long long before = hostile::BytesReadSoFar();
        EXPECT_EQ(box.LoadFromFile(path, reason), c.loads);
        if (c.loads) {
            EXPECT_EQ(reason, "");
            // Eleven characters: 5 of the title, the newline, and 5 of the first word with its
            // blank.
            EXPECT_EQ(box.PlainText().substr(0, 11), "Title\nword ");
        } else {
            EXPECT_EQ(reason, "it is larger than 256 KiB");
            EXPECT_EQ(box.PlainText(), "before");
            // Refused by its size, before a byte of it was read.
            EXPECT_LT(hostile::BytesReadSoFar() - before, 64 * 1024);
        }
    }
}

}  // namespace
