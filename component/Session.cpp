/*
 * Destroys the session where TProgressTrayIcon is complete, as unique_ptr needs; DataLock goes
 * last.
 */
#include "Session.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"

TSession::~TSession() = default;
