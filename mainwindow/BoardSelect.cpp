/*
 * Defines the program-wide device dialog pointer, which starts out null, so check before use.
 */
#include "mainwindow/BoardSelect.h"

TSelBoard* SelBoard = nullptr;
