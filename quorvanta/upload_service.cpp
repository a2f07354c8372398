/*
 * Completes at once without using its arguments, so awaiting callers simply continue.
 */
#include "upload_service.h"

QCoro::Task<> uploadServiceProgress(int, int) { co_return; }
