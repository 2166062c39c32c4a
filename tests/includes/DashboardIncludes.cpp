// Compiled against kelo_dashboard: its headers name the store's records and the
// platform, so those come with it; what only its sources use (the panels' floor, the
// window layer, cleaning mode) stays out of reach of the libraries that link it.

#if !__has_include("dashboard/SystemStatus.h") ||                                                  \
                   !__has_include("store/Persistence.h") || !__has_include("platform/Scheduler.h")
#error "the dashboard does not hand on its own headers or those its headers include"
#endif

#if __has_include("ui/FloatingPanel.h") ||                                                         \
                  __has_include("windows/WindowLayout.h") ||                                       \
                                __has_include("cleaning/CleaningModeController.h")
#error "the dashboard hands on a library only its sources use"
#endif
