#pragma once

#include "windows/SnapPreviewState.h"
#include "windows/SnapPreviewSurface.h"

#include <memory>

namespace kelo::windows {

// The QML preview window (frameless, above all, click-through, never focused).
std::unique_ptr<SnapPreviewSurface> makeSnapPreviewWindow(SnapPreviewState& state);

} // namespace kelo::windows
