#pragma once
// Where a form's window goes when it is placed by centring (TForm's
// poScreenCenter, poMainFormCenter and the like).
#include <QPoint>
#include <QRect>

// Where the frame of a window of the given outer size (frame included) goes
// when it is centred on `around`: inside `screen` (the part of a screen that
// windows may cover), moved in as little as it takes. A window larger than
// the screen keeps its top-left corner, its title bar, on it; without that
// a window centred on a main window at the screen's top opened with its
// title bar above the screen, where no one can take it.
QPoint CentredWithin(const QRect& around, const QRect& screen, int width, int height);
