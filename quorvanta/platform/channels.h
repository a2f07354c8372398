#pragma once
// The messenger through which the application reaches native code, and the one way to call a
// method on a named channel over it. The messenger is set once by the entry point; tests install
// one of their own.

#include <string>

#include <qcoro/qcorotask.h>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

engine::BinaryMessenger* appMessenger();
void setAppMessenger(engine::BinaryMessenger* messenger);

// Calls `method` on the channel `channel` and answers the plugin's response on the event loop.
// Without a messenger nothing can answer: the response is "no handler", as on a channel that has
// no handler.
QCoro::Task<engine::MethodResponse> invokeMethod(std::string channel, std::string method,
                                                 engine::EncodableValue arguments = {});
// True when the response carries a success whose value is the boolean true.
bool answeredTrue(const engine::MethodResponse& response);
