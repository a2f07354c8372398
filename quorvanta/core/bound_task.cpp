/*
 * Tells an exception's type by rethrowing it, as exception_ptr hides it.
 */
#include "core/bound_task.h"

bool isOwnerGone(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const OwnerGone&) { return true; } catch (...) {
    return false;
  }
}
