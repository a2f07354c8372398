#include "platform/channels.h"

namespace {
engine::BinaryMessenger* g_messenger = nullptr;
}

engine::BinaryMessenger* appMessenger() { return g_messenger; }
void setAppMessenger(engine::BinaryMessenger* messenger) { g_messenger = messenger; }
