#pragma once
// The hook that an import of several files calls before each upload; nothing to do on this
// platform.

#include <qcoro/qcorotask.h>

QCoro::Task<> uploadServiceProgress(int index, int total);
