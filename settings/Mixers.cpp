// Input and output mixer set-up of the settings window.
#include "settings/Settings.h"

// Until the mixers are read, the lists keep what the layout gave them.
void TSetting::SetupInputMixer(bool /*silent*/) {}
void TSetting::SetupOutputMixer(bool /*silent*/) {}
