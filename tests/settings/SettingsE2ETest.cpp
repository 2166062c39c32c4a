#include "DesktopTest.h"
