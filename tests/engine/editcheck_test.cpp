/*
 * Runs tables of texts through the checked text-to-number conversions, and single characters
 * through the edit-box key filters. Scripted dialogs stand in for real message boxes: before a
 * conversion the test queues one OK per box it expects, then compares the returned value and the
 * recorded box texts. The decimal separator is process-wide state that the float conversion, its
 * range messages and the float key filter all depend on, so tests that need a particular one set
 * it through a scope object that puts the old one back.
 */
#include "engine/Editcheck.h"

#include "support/ScriptedDialogs.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An arbitrary handle value that belongs to no window; it is only passed through and compared with
// the owner recorded for each box.
HWND const kOwner = reinterpret_cast<HWND>(0x1234);

// Box texts are compared character by character, so this final period matters; the integer text
// below has none.
const char* const kWrongFloat = "Wrong floating point.";
const char* const kWrongInt = "Wrong integer";

// Keeps the boxes in recorded order, so comparing the result with an expected list checks their
// number and sequence as well as their wording.
std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const RecordedDialog& box : ScriptedDialogs().Records())
        texts.push_back(box.text);
    return texts;
}

// Prepares one OK answer per box the call is expected to show.
void ExpectBoxes(std::size_t count)
{
    // Without this, boxes recorded for the previous table row would show up in the next row's
    // BoxTexts().
    ScriptedDialogs().Clear();
    for (std::size_t i = 0; i < count; ++i)
        ScriptedDialogs().QueueButton(IDOK);
}

// Sets the process-wide decimal separator for one test.
class DecimalSeparatorScope {
public:
    // The initializer reads the old separator before the body replaces it. The destructor restores
    // it even when a failed ASSERT leaves the test early.
    explicit DecimalSeparatorScope(char separator) : saved_(DecimalSeparator()) { SetDecimalSeparator(separator); }
    ~DecimalSeparatorScope() { SetDecimalSeparator(saved_); }

private:
    char saved_;
};

}  // namespace

TEST(TextToFloatChecked, ConvertsChecksTheRangeAndWarns)
{
    DecimalSeparatorScope dot('.');
    struct Case {
        const char* text;
        double fallback, minimum, maximum;
        bool warn;
        extended expected;
        std::vector<std::string> boxes;
    };
    // A number outside the range returns the fallback without testing that in turn: "100.5"
    // against 0 to 100 gives -1 and only the maximum box, although -1 is below 0. Limits appear
    // with four rounded decimals, so -1234.56789 reads -1234.5679.
    const Case cases[] = {
        // An empty text or "-" is 0 inside the range, the minimum outside it, silently.
        {"", -1, 0, 100, true, 0, {}},
        {"", -1, 20, 100, true, 20, {}},
        {"-", -1, -10, -1, true, -10, {}},
        {"-", -1, -10, 10, true, 0, {}},
        // A malformed text: the fallback, which is itself tested against the range.
        {"abc", -1, 0, 100, true, -1,
         {kWrongFloat, "Value out of range; minimum value allowed = 0.0000."}},
        {"abc", -1, 0, 100, false, -1, {}},
        {"abc", 50, 0, 100, true, 50, {kWrongFloat}},
        {"abc", 150, 0, 100, true, 150,
         {kWrongFloat, "Value out range; maximum value allowed= 100.0000."}},
        // Inclusive limits; beyond them the fallback, never the nearer limit.
        {"100", -1, 0, 100, true, 100, {}},
        {"0", -1, 0, 100, true, 0, {}},
        {"100.5", -1, 0, 100, true, -1, {"Value out range; maximum value allowed= 100.0000."}},
        {"100.5", -1, 0, 100, false, -1, {}},
        {"-0.5", 7, 0, 100, true, 7, {"Value out of range; minimum value allowed = 0.0000."}},
        {"12.25", -1, 0, 100, true, 12.25L, {}},
        {"-3.5", -1, -10, 10, true, -3.5L, {}},
        {" 2.5E2 ", -1, 0, 1000, true, 250, {}},
        {"-1", 0, -1234.56789, 5, true, -1, {}},
        {"-2000", 0, -1234.56789, 5, true, 0, {"Value out of range; minimum value allowed = -1234.5679."}},
        // Texts that are not finite doubles fail as malformed, never throw.
        {"nan", -1, -1e300, 1e300, true, -1, {kWrongFloat}},
        {"inf", -1, -1e300, 1e300, true, -1, {kWrongFloat}},
        {"-INF", -1, -1e300, 1e300, true, -1, {kWrongFloat}},
        {"1e400", -1, -1e300, 1e300, true, -1, {kWrongFloat}},
        {"1e99999", -1, -1e300, 1e300, true, -1, {kWrongFloat}},
        {"   ", -1, 0, 100, true, -1, {kWrongFloat, "Value out of range; minimum value allowed = 0.0000."}},
        {"--5", 3, 0, 100, true, 3, {kWrongFloat}},
        {"1.2.3", 3, 0, 100, true, 3, {kWrongFloat}},
        {"1,5", 3, 0, 100, true, 3, {kWrongFloat}},
    };
    for (const Case& c : cases) {
        ExpectBoxes(c.boxes.size());
        const extended value = TextToFloatChecked(c.text, c.fallback, c.minimum, c.maximum, c.warn, kOwner);
        // Exact comparison works because the fractional results, such as 12.25 and -3.5, have
        // exact binary representations.
        EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(BoxTexts(), c.boxes) << '"' << c.text << '"';
        EXPECT_TRUE(ScriptedDialogs().Unexpected().empty()) << '"' << c.text << '"';
    }
}

TEST(TextToIntChecked, ConvertsChecksTheRangeAndWarns)
{
    struct Case {
        const char* text;
        int fallback, minimum, maximum;
        bool warn;
        int expected;
        std::vector<std::string> boxes;
    };
    // Unlike the float version, 0 is not preferred for an empty text: "" in -5 to 5 gives -5. As
    // there, a failed conversion has its fallback range-checked: "2147483648" with fallback -1
    // shows two boxes because -1 is below 0, while "9999999999" with fallback 10 shows one.
    const Case cases[] = {
        // An empty text or "-" is the minimum whatever the range.
        {"", -1, -5, 5, true, -5, {}},
        {"-", -1, 3, 5, true, 3, {}},
        {"42", -1, 0, 100, true, 42, {}},
        {"-7", 0, -10, 10, true, -7, {}},
        {"100", -1, 0, 100, true, 100, {}},
        {"101", -1, 0, 100, true, -1, {"Value out of range; maximum value allowed= 100."}},
        {"-1", 5, 0, 100, true, 5, {"Value out of range; minimum value allowed = 0."}},
        {"-1", 5, 0, 100, false, 5, {}},
        {"2147483647", -1, 0, 2147483647, true, 2147483647, {}},
        // Ten digits above the 32-bit range fail the conversion.
        {"2147483648", -1, 0, 2147483647, true, -1,
         {kWrongInt, "Value out of range; minimum value allowed = 0."}},
        {"9999999999", 10, 0, 100, true, 10, {kWrongInt}},
        {"9999999999", 10, 0, 100, false, 10, {}},
        {"12.5", 10, 0, 100, true, 10, {kWrongInt}},
        {"abc", 200, 0, 100, true, 200, {kWrongInt, "Value out of range; maximum value allowed= 100."}},
        {"99999999999999999999999999", 1, 0, 100, true, 1, {kWrongInt}},
        {"nan", 1, 0, 100, true, 1, {kWrongInt}},
        {"  ", 1, 0, 100, true, 1, {kWrongInt}},
    };
    for (const Case& c : cases) {
        ExpectBoxes(c.boxes.size());
        const int value = TextToIntChecked(c.text, c.fallback, c.minimum, c.maximum, c.warn, kOwner);
        EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(BoxTexts(), c.boxes) << '"' << c.text << '"';
        EXPECT_TRUE(ScriptedDialogs().Unexpected().empty()) << '"' << c.text << '"';
    }
}

TEST(CheckedConversions, WarningsAreSystemModalOkBoxesOwnedByTheCaller)
{
    ExpectBoxes(2);
    // "x" fails the conversion and the fallback -1 then lies below 0, so one call produces both
    // kinds of warning for the checks below.
    TextToIntChecked("x", -1, 0, 10, true, kOwner);
    const std::vector<RecordedDialog> boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 2u);
    for (const RecordedDialog& box : boxes) {
        EXPECT_EQ(box.kind, DialogKind::MessageBox);
        EXPECT_EQ(box.owner, kOwner);
        EXPECT_EQ(box.caption, "Korvelle");
        // The type value packs buttons, icon and modality into separate bit groups, so each is
        // masked out before it is compared.
        EXPECT_EQ(box.type & MB_TYPEMASK, MB_OK);
        EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_EQ(box.type & MB_MODEMASK, MB_SYSTEMMODAL);
    }
}

TEST(TextToFloatChecked, UsesTheProcessWideDecimalSeparator)
{
    DecimalSeparatorScope comma(',');
    ExpectBoxes(0);
    EXPECT_EQ(TextToFloatChecked("1,5", -1, 0, 10, true, kOwner), 1.5L);
    ExpectBoxes(1);
    // The minimum is -10 here so that the fallback -1 is in range and the malformed-text box stays
    // the only one.
    EXPECT_EQ(TextToFloatChecked("1.5", -1, -10, 10, true, kOwner), -1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kWrongFloat});
    // The limit in the range box is written with the current separator.
    ExpectBoxes(1);
    TextToFloatChecked("20", -1, -10, 12.5, true, kOwner);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Value out range; maximum value allowed= 12,5000."});
}

TEST(KeyFilters, PassOnlyTheirCharacters)
{
    DecimalSeparatorScope comma(',');
    struct Case {
        char key;
        bool digits, signedDigits, floating;
    };
    // Control codes 8 (backspace) and 13 (Enter) must pass every filter, while 3, 22 and 24
    // (Ctrl+C, Ctrl+V, Ctrl+X) are dropped. '/' and ':' are the ASCII neighbours of '0' and '9'
    // and catch a digit range that is off by one. 0xC3 is negative where char is signed.
    const Case cases[] = {
        {'0', true, true, true},   {'7', true, true, true},    {'9', true, true, true},
        {8, true, true, true},     {13, true, true, true},     {'-', false, true, true},
        {',', false, false, true}, {'.', false, false, false}, {'+', false, false, false},
        {'e', false, false, false}, {'E', false, false, false}, {'a', false, false, false},
        {' ', false, false, false}, {3, false, false, false},  {22, false, false, false},
        {24, false, false, false},  {9, false, false, false},  {27, false, false, false},
        {'/', false, false, false}, {':', false, false, false}, {static_cast<char>(0xC3), false, false, false},
    };
    for (const Case& c : cases) {
        // The filters change the key in place, setting a rejected one to 0, so each gets its own
        // copy.
        char digits = c.key, signedDigits = c.key, floating = c.key;
        KeyFilterDigits(digits);
        KeyFilterSigned(signedDigits);
        KeyFilterFloat(floating);
        // The detour through unsigned char makes a failure message show 0xC3 as 195 rather than as
        // a negative number.
        const int code = static_cast<unsigned char>(c.key);
        EXPECT_EQ(digits, c.digits ? c.key : 0) << "key " << code;
        EXPECT_EQ(signedDigits, c.signedDigits ? c.key : 0) << "key " << code;
        EXPECT_EQ(floating, c.floating ? c.key : 0) << "key " << code;
    }

    // The separator is read at the key press.
    SetDecimalSeparator('.');
    // The same two characters now swap roles: '.' passes and ',' becomes 0. The scope object still
    // restores the separator from before the test, not the comma.
    char dot = '.', comma2 = ',';
    KeyFilterFloat(dot);
    KeyFilterFloat(comma2);
    EXPECT_EQ(dot, '.');
    EXPECT_EQ(comma2, 0);
}
