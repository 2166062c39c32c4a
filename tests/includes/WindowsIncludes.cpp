// Compiled against kelo_windows, which links kelo_platform and the panels' floor
// (kelo_ui) and nothing else of Kelo.

#if !__has_include("windows/WindowLayout.h") || !__has_include("platform/Geometry.h") ||           \
                                                               !__has_include("ui/QmlEngine.h")
#error "a library cannot include its own headers or those of a library it links"
#endif

#if __has_include("store/Schema.h") || __has_include("app/KeyCombo.h")
#error "a library can include headers of a library it does not link"
#endif

#if __has_include("dragsnap/DragGeometry.h")
#error "a library can include headers of a library above it"
#endif

#if __has_include("platform/x11/XcbConnection.h") || __has_include("platform/linux/QtScheduler.h")
#error "linking the platform's interfaces reaches its X11 or Linux implementations"
#endif
