#pragma once
// The one spectrum and phase viewer of the main window: the previous one in
// BodeD is freed and a new one, showing the current window type, threshold
// and frequency range, takes its place (hidden). Throws what the
// construction throws; BodeD is then empty.
class TBodeD;
class TForm1;

TBodeD* NewSpectrumViewer(TForm1* main);
