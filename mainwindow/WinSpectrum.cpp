#include "mainwindow/WinSpectrum.h"

TWSpectrum* WSpectrum = nullptr;

TWSpectrum::TWSpectrum(TComponent* owner) : TWSpectrumLayout(owner) {}
