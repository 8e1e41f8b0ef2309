#pragma once
// The prompt of a long sampling-rate scan. Its buttons act on the main
// window's scan state (stop flag and prompt timer); they come with the
// capability test.
#include "forms/ContinueLayout.h"

class TContinueForm : public TContinueFormLayout {
public:
    explicit TContinueForm(TComponent* owner) : TContinueFormLayout(owner) {}
};

extern TContinueForm* ContinueForm;
