#pragma once
// The application's route table: every route pointed at the page, sheet or step it names.

#include "features/routes.h"

class RootGate;

// The routes as the application ships them. A sign-out goes to `gate` (nothing once it is gone);
// the review prompt is never offered on the desktop.
Routes appRoutes(RootGate* gate = nullptr);
