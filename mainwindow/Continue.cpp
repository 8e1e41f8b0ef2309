/*
 * Defines the global pointer to the scan prompt, initially null.
 */
#include "mainwindow/Continue.h"

TContinueForm* ContinueForm = nullptr;
