#pragma once

#include "clipboard/ClipboardHistoryModel.h"
#include "clipboard/ClipboardService.h"
#include "platform/Screens.h"
#include "ui/PanelSurface.h"

#include <QQmlEngine>

#include <memory>

namespace kelo::app {

// The clipboard history's real window: a PanelWindow showing ClipboardHistoryView
// over the service and its rows, with the thumbnails' image provider installed
// on the engine. None when the view fails to load.
std::unique_ptr<ui::PanelSurface>
makeClipboardPanelSurface(QQmlEngine& engine, platform::Screens& screens,
                          clipboard::ClipboardService& service,
                          clipboard::ClipboardHistoryModel& model);

} // namespace kelo::app
