#include "mainwindow/DAprecompute.h"

TDAprecompute* PreTaskA = nullptr;
TDAprecompute* PreTaskB = nullptr;
