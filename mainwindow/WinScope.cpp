#include "mainwindow/WinScope.h"

TWScope* WScope = nullptr;

TWScope::TWScope(TComponent* owner) : TWScopeLayout(owner) {}
