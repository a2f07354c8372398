#pragma once
// The messenger through which the application reaches native code. Set once by the entry point;
// tests install one of their own.

#include "engine/binary_messenger.h"

engine::BinaryMessenger* appMessenger();
void setAppMessenger(engine::BinaryMessenger* messenger);
