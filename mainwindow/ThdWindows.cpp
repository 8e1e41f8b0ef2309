/*
 * Binds the THD page's hooks to the generator window and a curve viewer; the tone hooks look up
 * GenFun at each call, so they can be built before that window exists.
 */
#include "mainwindow/ThdWindows.h"

#include "generator/GenFun.h"
#include "viewers/Gshow.h"

ThdWindowHooks RealThdWindows()
{
    ThdWindowHooks hooks;
    hooks.StartTone = [](HWAVEOUT* handle, std::int32_t type, std::uint32_t a, std::uint32_t b, double c,
                         double d) -> LoopBuffer* {
        // Null makes StartThdTone return false, on which Measure gives back its locked settings.
        if (!GenFun)
            return nullptr;
        return GenFun->StartLoopSignal(nullptr, handle, type, a, b, c, d);
    };
    hooks.StopTone = [](HWAVEOUT handle, LoopBuffer* buffer) {
        if (GenFun)
            GenFun->StopLoopPlayback(handle, buffer);
    };
    hooks.ShowCurve = [](TComponent* owner, const ThdCurveView& view) {
        auto* viewer = new TGview(owner);
        viewer->SetBottomAxisRange(view.BottomMin, view.BottomMax);
        viewer->SetReadoutCaptions(view.Group, view.XLabel, view.YLabel);
        viewer->SetChartTitles(view.LeftTitle, view.ChartTitle, view.BottomTitle, view.Foot);
        // ViewClick leaves Named false for a ChannelMode outside 0 to 10; Colour and Name then
        // hold only defaults.
        if (view.Named)
            viewer->SetCurveNameAndColor(view.Colour, view.Name);
        viewer->LoadCurve(view.Curve);
        viewer->ShowModal();
        delete viewer;
    };
    return hooks;
}
