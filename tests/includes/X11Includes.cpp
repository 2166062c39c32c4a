// Compiled against kelo_platform_x11, which links the Linux implementations and the
// platform's interfaces.

#if !__has_include("platform/x11/XcbConnection.h") || !__has_include("platform/Platform.h")
#error "the X11 implementations cannot include their own headers or the interfaces"
#endif

#if !__has_include("platform/linux/DesktopEntries.h")
#error "the X11 implementations cannot include the Linux ones they link"
#endif

#if __has_include("windows/WindowLayout.h") || __has_include("store/Schema.h")
#error "the X11 implementations reach a subsystem above them"
#endif
