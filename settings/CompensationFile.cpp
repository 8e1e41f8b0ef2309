// Compensation curves: ".cmp" files of frequency and level points.
#include "mainwindow/Scope.h"

int TForm1::ReadCompensationFile(extended* frequencies, extended* levels, int /*channel*/,
                                 const String& /*fileName*/)
{
    // The four flat points a channel has without a curve.
    const extended f[] = {10, 100, 1000, 10000};
    for (int i = 0; i < 4; ++i) {
        frequencies[i + 1] = f[i];
        levels[i + 1] = 0;
    }
    return 0;
}
