// Compiled against kelo_platform, the interfaces, which link nothing else of Kelo.

#if !__has_include("platform/Platform.h")
#error "the platform's interfaces cannot include their own headers"
#endif

#if __has_include("platform/x11/X11Platform.h") || __has_include("platform/linux/SmallFile.h")
#error "the platform's interfaces reach the implementations in folders of their own"
#endif

#if __has_include("windows/WindowLayout.h")
#error "the platform's interfaces reach a subsystem above them"
#endif
