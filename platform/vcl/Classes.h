#pragma once
// Base classes of the control library: objects, components with ownership,
// string lists, and the event types that controls and forms share.
#include <functional>
#include <string>
#include <vector>

#include "vcl/SysTypes.h"
#include "win/WinTypes.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A component belongs to its owner: deleting the owner deletes every
// component it still owns, newest first. Deleting a component on its own
// removes it from its owner's list, so nothing is deleted twice.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const String& Name() const { return FName; }
    void SetName(const String& name) { FName = name; }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const;
    // The owned component with this name (compared without case), or null.
    TComponent* FindComponent(const String& name) const;

    // Deletes every owned component now (the owner itself stays). Each one
    // first gets BeforeDestruction, while it is still whole.
    void DestroyComponents();
    // Runs once before the destructor chain when an owner, a release or the
    // application deletes the component (forms run OnDestroy here).
    virtual void BeforeDestruction() {}

    // Moves a component into this owner's list (taking it from its old owner).
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // True while the destructor chain runs; controls use it to stop routing
    // events into a half-destroyed object.
    bool Destroying() const { return FDestroying; }

protected:
    void BeginDestroy() { FDestroying = true; }

private:
    TComponent* FOwner = nullptr;
    String FName;
    int FTag = 0;
    bool FDestroying = false;
    std::vector<TComponent*> FComponents;
};

// --- string lists ------------------------------------------------------------

// An ordered list of texts. Controls that show a list derive from it and
// mirror every change into their widget through the protected hooks.
class TStrings : public TObject {
public:
    TStrings() = default;
    ~TStrings() override = default;

    int Count() const { return int(FItems.size()); }
    const String& operator[](int index) const;
    const String& Strings(int index) const { return (*this)[index]; }
    void Put(int index, const String& text);

    int Add(const String& text);
    void Insert(int index, const String& text);
    void Delete(int index);
    void Clear();
    void Assign(const TStrings& other);
    void AddStrings(const TStrings& other);
    // Position of the first entry equal to text without regard to case, or -1.
    int IndexOf(const String& text) const;

    // All entries joined with line feeds (each followed by one); SetText
    // splits at CR, LF or CR LF.
    String Text() const;
    void SetText(const String& text);
    const std::vector<String>& Items() const { return FItems; }

    // Changes made between BeginUpdate and EndUpdate reach the widget once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

protected:
    virtual void Inserted(int /*index*/) {}
    virtual void Deleted(int /*index*/) {}
    virtual void Replaced(int /*index*/) {}
    virtual void Cleared() {}
    // Called by EndUpdate after changes were batched.
    virtual void Reloaded() {}

private:
    void Check(int index, int limit) const;
    std::vector<String> FItems;
    int FUpdateCount = 0;
    bool FChangedWhileUpdating = false;
};

class TStringList : public TStrings {};

// --- event types -------------------------------------------------------------

// Shift and mouse-button state of an input event; combine with | and test
// with Contains.
class TShiftState {
public:
    enum Flag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                           ssDouble = 64 };
    constexpr TShiftState() = default;
    constexpr TShiftState(Flag f) : FBits(f) {}
    constexpr bool Contains(TShiftState f) const { return f.FBits != 0 && (FBits & f.FBits) == f.FBits; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr unsigned Bits() const { return FBits; }
    constexpr TShiftState operator|(TShiftState o) const { return FromBits(FBits | o.FBits); }
    constexpr TShiftState& operator|=(TShiftState o) { FBits |= o.FBits; return *this; }
    constexpr bool operator==(const TShiftState&) const = default;
    static constexpr TShiftState FromBits(unsigned bits) { TShiftState s; s.FBits = bits; return s; }

private:
    unsigned FBits = 0;
};
constexpr TShiftState ssShift = TShiftState::ssShift, ssAlt = TShiftState::ssAlt, ssCtrl = TShiftState::ssCtrl,
                      ssLeft = TShiftState::ssLeft, ssRight = TShiftState::ssRight,
                      ssMiddle = TShiftState::ssMiddle, ssDouble = TShiftState::ssDouble;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
