/*
 * Turns a text file of whole numbers into left and right sample arrays. The content is read whole,
 * cut into lines so that messages can give a line number, then into tokens taken in turn as left
 * and right. One bad token, or a last number without a partner, rejects the whole file; pairs past
 * the maximum are still checked and counted, but not stored.
 */
#include "generator/TextWaveform.h"

#include "generator/TextFiles.h"
#include "vcl/FileRules.h"
#include "vcl/SysUtils.h"

#include <charconv>
#include <sstream>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

TextWaveResult ReadTextWaveform(const String& path)
{
    TextWaveResult result;
    const std::string shown = ExtractFileName(path);
    std::string content;
    if (!text_files::ReadUserFile(path, file_rules::TextWaveformCap, content, result.Message)) {
        result.Status = TextWaveStatus::CannotOpen;
        return result;
    }
    std::istringstream in(content);
    auto refuse = [&](int line, const std::string& text) {
        // A fresh result, so that pairs already stored are dropped with the refusal.
        TextWaveResult bad;
        bad.Status = TextWaveStatus::BadLine;
        bad.Message = "Line " + std::to_string(line) + " of " + shown +
                      " does not hold pairs of whole numbers: " + text_files::ShownLine(text) + ". The waveform was not loaded.";
        return bad;
    };
    // A pair may span lines; a left sample waiting for its right one
    // remembers where it was.
    bool haveLeft = false;
    std::int32_t left = 0;
    int leftLine = 0;
    std::string leftText;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const char* p = line.data();
        const char* end = p + line.size();
        while (true) {
            while (p < end && IsSpace(*p))
                ++p;
            if (p == end)
                break;
            const char* start = p;
            while (p < end && !IsSpace(*p))
                ++p;
            // from_chars accepts a minus sign but no plus, so a leading plus is stepped over:
            // "+12" gives 12.
            const char* digits = start;
            if (*digits == '+')
                ++digits;
            std::int32_t value = 0;
            const auto r = std::from_chars(digits, p, value);
            // The number must fill the token and fit 32 bits: "12.5" stops at the point,
            // "3000000000" is out of range, and a lone "+" leaves no digits.
            if (r.ec != std::errc() || r.ptr != p || digits == p)
                return refuse(number, line);
            if (!haveLeft) {
                haveLeft = true;
                left = value;
                leftLine = number;
                leftText = line;
                continue;
            }
            haveLeft = false;
            ++result.PairsInFile;
            if (result.Left.size() < TextWaveformMaxPairs) {
                result.Left.push_back(left);
                result.Right.push_back(value);
            }
        }
    }
    // With "1 2 3" the 3 is left over, and the message names its line even when blank lines
    // follow.
    if (haveLeft)
        return refuse(leftLine, leftText);
    if (result.PairsInFile == 0) {
        result.Status = TextWaveStatus::Empty;
        result.Message = shown + " holds no sample pairs. The waveform was not loaded.";
    } else if (result.PairsInFile > TextWaveformMaxPairs) {
        result.Status = TextWaveStatus::Truncated;
        result.Message = shown + " holds " + std::to_string(result.PairsInFile) + " pairs; the first " +
                         std::to_string(TextWaveformMaxPairs) + " were loaded.";
    }
    return result;
}
