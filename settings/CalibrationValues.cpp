#include <climits>
#include <cmath>
#include <limits>

#include "settings/CalibrationFile.h"
#include "vcl/FileRules.h"
#include "vcl/IniFiles.h"

namespace {

const char* const CalSection = "Calibrate";
const char* const CheckSection = "Check";

// Reads the keys one by one; the first that cannot be used is remembered.
class KeyReader {
public:
    explicit KeyReader(const TIniFile& ini) : ini_(ini) {}

    bool Integer(const char* section, const char* key, int& value)
    {
        if (!bad_.empty() || !ini_.ValueExists(section, key))
            return bad_.empty();
        // Text that is no integer gives the fallback: two different ones
        // tell it from a number that happens to equal one of them.
        const int low = ini_.ReadInteger(section, key, INT_MIN);
        if (low == INT_MIN && ini_.ReadInteger(section, key, INT_MAX) == INT_MAX)
            return Refuse(key);
        value = low;
        return true;
    }
    bool Float(const char* key, double& value)
    {
        if (!bad_.empty() || !ini_.ValueExists(CalSection, key))
            return bad_.empty();
        const double read = ini_.ReadFloat(CalSection, key, std::numeric_limits<double>::quiet_NaN());
        if (!std::isfinite(read))
            return Refuse(key);
        value = read;
        return true;
    }
    bool Refuse(const char* key)
    {
        if (bad_.empty())
            bad_ = key;
        return false;
    }
    const String& Bad() const { return bad_; }

private:
    const TIniFile& ini_;
    String bad_;
};

}  // namespace

String ReadCalibrationValues(const String& path, const CalibrationLimits& limits, CalibrationValues& values)
{
    const String unreadable = file_rules::UnreadableReason(path, file_rules::CalibrationCap);
    if (!unreadable.empty())
        return "Cannot read " + path + ": " + unreadable + ". The calibration was not changed.";
    const TIniFile ini(path);
    CalibrationValues v;
    KeyReader r(ini);
    if (!ini.SectionExists(CalSection))
        r.Refuse(CalSection);
    r.Integer(CalSection, "TypeUnits", v.TypeUnits);
    r.Integer(CalSection, "Units", v.Units);
    if (v.Units < 0 || v.Units >= limits.UnitCount)
        r.Refuse("Units");
    const bool decibel = v.Units == 2;
    // A dB calibration has no measure type.
    if (v.TypeUnits < (decibel ? -1 : 0) || v.TypeUnits >= limits.TypeCount)
        r.Refuse("TypeUnits");
    r.Float("Volt", v.Volt);
    r.Float("Rcal", v.Rcal);
    r.Float("Lcal", v.Lcal);
    r.Float("Lval", v.Lval);
    r.Float("Rval", v.Rval);
    r.Float("UCcal", v.UCcal);
    if (!decibel) {
        // A DC reference may be negative; every other measured value is a
        // size. 0 is a calibration saved before anything was measured, and
        // then the reference may still be 0 too.
        if (v.TypeUnits != 3 && v.Lval < 0)
            r.Refuse("Lval");
        if (!(v.Volt > 0) && !(v.Volt == 0 && v.Lval == 0))
            r.Refuse("Volt");
    }
    r.Integer(CalSection, "INBoard", v.INBoard);
    if (v.INBoard < 0 || v.INBoard >= limits.BoardCount)
        r.Refuse("INBoard");
    r.Integer(CalSection, "Level", v.Level);
    if (v.Level < 0 || v.Level > limits.LevelMax)
        r.Refuse("Level");
    int check = 1;
    r.Integer(CheckSection, "Name Check", check);
    v.NameCheck = check != 0;
    v.Name = ini.ReadString(CalSection, "Name", v.Name);
    v.DecibelText = ini.ReadString(CalSection, "dBCal", v.DecibelText);
    if (!r.Bad().empty())
        return path + " is not a usable calibration file (" + r.Bad() + "). The calibration was not changed.";
    values = v;
    return String();
}
