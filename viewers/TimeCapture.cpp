#include "viewers/TimeCapture.h"

TCaptureTime* BodeD1 = nullptr;

TCaptureTime::TCaptureTime(TComponent* owner) : TForm(owner)
{
    SetName("BodeD1");
    SetCaption("Capture scope");
    SetClientWidth(760);
    SetClientHeight(480);
}
