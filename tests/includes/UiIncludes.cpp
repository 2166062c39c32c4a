// Compiled against kelo_ui, the floor every panel draws with: it links the
// platform's interfaces and nothing of the subsystems that draw panels.

#if !__has_include("ui/FloatingPanel.h") || !__has_include("platform/Scheduler.h")
#error "the panels' floor cannot include its own headers or the interfaces it links"
#endif

#if __has_include("windows/WindowLayout.h") ||                                                     \
                  __has_include(                                                                   \
                      "dragsnap/DragGeometry.h") ||                                                \
                      __has_include("switching/AppSwitcher.h") ||                                  \
                                    __has_include("clipboard/ClipboardPanel.h") ||                 \
                                                  __has_include("cleaning/CleaningPanel.h") ||     \
                                                                __has_include("app/KeyCombo.h")
#error "the panels' floor reaches a subsystem above it"
#endif

#if __has_include("platform/x11/XcbConnection.h")
#error "the panels' floor reaches the X11 implementations"
#endif
