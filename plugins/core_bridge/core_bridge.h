#pragma once
// The core bridge: registered with the engine so that the application could reach its core
// services; the application never initialises them on the desktop, so the bridge opens no channel
// and answers nothing. A static library linked into the program.

#include "engine/plugin_registrar.h"

extern "C" {
// Registers the bridge (registrar name "CoreBridgePlugin").
void CoreBridgePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
}
