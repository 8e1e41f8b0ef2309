#include "forms/LayoutChecks.h"

#include <QRect>
#include <QWidget>

#include "vcl/ComCtrls.h"

namespace layout_checks {

namespace {

bool IsPage(const TControl* c) { return dynamic_cast<const TTabSheet*>(c) != nullptr; }

QRect RectOf(const TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); }

std::string Describe(const TControl* c)
{
    const QRect r = RectOf(c);
    return PathOf(c) + " [" + std::to_string(r.left()) + "," + std::to_string(r.top()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + "]";
}

// Calls f for every shown container below root (root included).
template <class F>
void ForShownContainers(const TWinControl* root, F&& f)
{
    f(root);
    for (int i = 0; i < root->ControlCount(); ++i) {
        const TControl* c = root->Controls(i);
        if (!c->Visible())
            continue;
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            ForShownContainers(w, f);
    }
}

}  // namespace

std::string PathOf(const TControl* control)
{
    std::string path = control->Name().empty() ? std::string("?") : control->Name();
    if (control->Parent())
        path = (control->Parent()->Name().empty() ? std::string("?") : control->Parent()->Name()) + "." + path;
    return path;
}

std::vector<std::string> OutsideParent(const TWinControl* root)
{
    std::vector<std::string> faults;
    ForShownContainers(root, [&](const TWinControl* parent) {
        const QRect client(0, 0, parent->ClientWidget()->width(), parent->ClientWidget()->height());
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl* c = parent->Controls(i);
            if (!c->Visible() || IsPage(c))
                continue;
            if (!client.contains(RectOf(c)))
                faults.push_back(Describe(c) + " outside " + std::to_string(client.width()) + "x" +
                                 std::to_string(client.height()));
        }
    });
    return faults;
}

std::vector<std::string> Overlaps(const TWinControl* root, const std::set<std::pair<std::string, std::string>>& allowed)
{
    std::vector<std::string> faults;
    ForShownContainers(root, [&](const TWinControl* parent) {
        std::vector<const TControl*> shown;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl* c = parent->Controls(i);
            if (c->Visible() && !IsPage(c) && c->Width() > 0 && c->Height() > 0)
                shown.push_back(c);
        }
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b) {
                if (!RectOf(shown[a]).intersects(RectOf(shown[b])))
                    continue;
                const std::string& na = shown[a]->Name();
                const std::string& nb = shown[b]->Name();
                if (allowed.count({na, nb}) || allowed.count({nb, na}))
                    continue;
                faults.push_back(Describe(shown[a]) + " overlaps " + Describe(shown[b]));
            }
    });
    return faults;
}

std::vector<TControl*> AllControls(const TWinControl* root)
{
    std::vector<TControl*> all;
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl* c = root->Controls(i);
        all.push_back(c);
        if (auto* w = dynamic_cast<const TWinControl*>(c)) {
            const auto below = AllControls(w);
            all.insert(all.end(), below.begin(), below.end());
        }
    }
    return all;
}

}  // namespace layout_checks
