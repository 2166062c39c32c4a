/*
 * Defines the kelo.clipboard logging category that the clipboard code logs through.
 */
#include "clipboard/ClipboardLog.h"

Q_LOGGING_CATEGORY(lcClipboard, "kelo.clipboard")
