#include "windows/SnapPreviewWindow.h"

namespace kelo::windows {

std::unique_ptr<SnapPreviewSurface> makeSnapPreviewWindow(SnapPreviewState&) { return nullptr; }

} // namespace kelo::windows
