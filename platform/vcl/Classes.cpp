/*
 * Implements the ownership tree of components and the string list that reports its changes. A
 * component links itself into its owner's list when constructed and out of it when destroyed, so
 * list and back pointer change together. The list methods change the stored entries first and then
 * either call the matching hook or, during an update, just note that something changed. The
 * outermost EndUpdate turns that note into a single Reloaded call, and the bulk methods build on
 * this.
 */
#include "vcl/Classes.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

bool SameTextNoCase(const String& a, const String& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters: tolower is undefined for negative values, which a plain char can hold.
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb && std::tolower(ca) != std::tolower(cb))
            return false;
    }
    return true;
}

}  // namespace

// --- TComponent --------------------------------------------------------------

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Set first, so that owned components see the flag while they are being deleted. The component
    // leaves its own owner's list last.
    FDestroying = true;
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return FComponents[size_t(index)];
}

TComponent* TComponent::FindComponent(const String& name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameTextNoCase(c->Name(), name))
            return c;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // Each deletion removes the component from the list; take the newest
    // first so that later components, which may refer to earlier ones, go first.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        c->BeforeDestruction();
        // BeforeDestruction may already have removed (or deleted) it.
        if (!FComponents.empty() && FComponents.back() == c)
            delete c;
    }
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner == this)
        return;
    // Leaving the old list first keeps a component in one list at a time; in two, both owners
    // would delete it.
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    // A component that is not in this list, or null, is ignored, and its owner pointer stays
    // untouched.
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it == FComponents.end())
        return;
    FComponents.erase(it);
    component->FOwner = nullptr;
}

// --- TStrings ----------------------------------------------------------------

void TStrings::Check(int index, int limit) const
{
    // The limit itself is allowed. Insert passes Count() so that it can append; the others pass
    // Count() - 1, which is -1 for an empty list and rejects every index.
    if (index < 0 || index > limit)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const String& TStrings::operator[](int index) const
{
    Check(index, Count() - 1);
    return FItems[size_t(index)];
}

void TStrings::Put(int index, const String& text)
{
    Check(index, Count() - 1);
    FItems[size_t(index)] = text;
    if (Updating())
        FChangedWhileUpdating = true;
    else
        Replaced(index);
}

int TStrings::Add(const String& text)
{
    Insert(Count(), text);
    return Count() - 1;
}

void TStrings::Insert(int index, const String& text)
{
    Check(index, Count());
    FItems.insert(FItems.begin() + index, text);
    if (Updating())
        FChangedWhileUpdating = true;
    else
        Inserted(index);
}

void TStrings::Delete(int index)
{
    Check(index, Count() - 1);
    FItems.erase(FItems.begin() + index);
    if (Updating())
        FChangedWhileUpdating = true;
    else
        Deleted(index);
}

void TStrings::Clear()
{
    FItems.clear();
    if (Updating())
        FChangedWhileUpdating = true;
    else
        Cleared();
}

void TStrings::Assign(const TStrings& other)
{
    if (&other == this)
        return;
    // The inner update of AddStrings nests in this one, so clearing and filling end in one
    // Reloaded.
    BeginUpdate();
    Clear();
    AddStrings(other);
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& other)
{
    const std::vector<String> copy = other.FItems;  // other may be this list
    BeginUpdate();
    for (const String& s : copy)
        Add(s);
    EndUpdate();
}

int TStrings::IndexOf(const String& text) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameTextNoCase(FItems[i], text))
            return int(i);
    return -1;
}

String TStrings::Text() const
{
    String out;
    for (const String& s : FItems) {
        out += s;
        out += '\n';
    }
    return out;
}

void TStrings::SetText(const String& text)
{
    BeginUpdate();
    Clear();
    String line;
    bool pending = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            Add(line);
            line.clear();
            pending = false;
            // Skips the LF of a CR LF pair, which would otherwise add an empty entry.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            pending = true;
        }
    }
    // Adds a last line that has no line break. After a final break nothing is pending, so "a\n"
    // gives one entry and the result of Text reads back unchanged.
    if (pending)
        Add(line);
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // A call without a matching BeginUpdate does nothing, so the count cannot go negative.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FChangedWhileUpdating) {
        // Reset before the hook, so an update without changes inside Reloaded does not trigger it
        // again.
        FChangedWhileUpdating = false;
        Reloaded();
    }
}
