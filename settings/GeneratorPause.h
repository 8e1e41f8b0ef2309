#pragma once
// The generator stops while the device under it changes and plays again
// after, on the device then chosen.
#include "generator/GenFun.h"

class GeneratorPause {
public:
    // Nothing happens unless the device changes.
    explicit GeneratorPause(bool change = true) : was_(change && GenFun && GenFun->IsGenerating())
    {
        if (was_)
            GenFun->OnOffClick(GenFun);
    }
    ~GeneratorPause()
    {
        if (was_ && GenFun && !GenFun->IsGenerating())
            GenFun->OnOffClick(GenFun);
    }
    GeneratorPause(const GeneratorPause&) = delete;
    GeneratorPause& operator=(const GeneratorPause&) = delete;

private:
    bool was_;
};
