// Loading, registering and creating the component as the host does, with each failure told in
// words: the DLL is missing, is no 32-bit DLL, misses a DLL it needs, could not be registered
// and why, is not registered. Throws EScaleCtl(Component).
#pragma once
#include <memory>
#include "Component.h"
#include "Host.h"

std::unique_ptr<TComponent> LoadComponent(THost& host);
