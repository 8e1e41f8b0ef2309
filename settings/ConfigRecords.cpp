#include "settings/ConfigRecords.h"

TFreqData DATIFREQ;
TVoltData DATIVOLT;
Range ZrlcData;
TUncertaintySettings UncertaintySettings;
