#include "viewers/TimeCapture.h"
#include "viewers/TimeSeriesRoute.h"
#include "viewers/ViewerFiles.h"

bool OpenTimeSeriesFile(const String& path)
{
    // Only a hidden viewer takes a file: a shown one holds a capture.
    if (!BodeD1 || BodeD1->Visible())
        return false;
    BodeD1->AbandonConversions();
    BodeD1->ClearSeries();
    BodeD1->ShowAllSeries();
    if (!BodeD1->LoadTeeFile(path))
        return false;
    ShowViewerModally(*BodeD1);
    return true;
}
