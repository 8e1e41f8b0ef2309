/*
 * Defines the shared instrument records that the settings code fills, and copies an open volt
 * meter's placement into its record.
 */
#include "settings/ConfigRecords.h"

#include "vcl/Forms.h"

TFreqData DATIFREQ;
TVoltData DATIVOLT;
Range ZrlcData;
TUncertaintySettings UncertaintySettings;

void KeepVoltMeterPlacement(const TForm& meter)
{
    DATIVOLT.VoltMeterPosition = static_cast<std::int32_t>(meter.Position());
    DATIVOLT.Top = meter.Top();
    DATIVOLT.Left = meter.Left();
    DATIVOLT.Width = meter.Width();
    DATIVOLT.Height = meter.Height();
}
