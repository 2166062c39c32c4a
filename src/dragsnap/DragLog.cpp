/*
 * Defines the kelo.drag logging category that the drag code's debug lines write to.
 */
#include "dragsnap/DragLog.h"

Q_LOGGING_CATEGORY(lcDrag, "kelo.drag")
