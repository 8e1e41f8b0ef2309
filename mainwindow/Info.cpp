#include "mainwindow/Info.h"

TInfoForm* InfoForm = nullptr;
