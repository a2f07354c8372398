#pragma once

#include "engine/engine.h"

// Registers the native plugins with the engine, in their fixed order; the capture plugin is sixth.
void RegisterAllPlugins(engine::Engine* engine);
