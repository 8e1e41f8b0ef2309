#pragma once
// A seam through which a test watches the per-block pass: every engine
// transform and every call into the renderer and the viewers is announced by
// name ("Transform A", "DrawScopeA", ...) in the order the pass makes it; a
// scope-capture step carries its arguments ("CaptureScopeStep(17, 0, 0)").
// The instruments' operations are seen through the instruments' own hooks.
// No probe is installed in the program.
#include <functional>
#include <string>

using BlockPassProbe = std::function<void(const std::string& step)>;

// Installs a probe (an empty one removes it). GUI thread.
void SetBlockPassProbe(BlockPassProbe probe);
