#include "Session.h"
#include "../scale_link/ScaleComPort.h"
#include "../tray/TrayIcon.h"

TSession::~TSession() = default;
