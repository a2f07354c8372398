#pragma once
// The one place that chooses the text a user reads for a failure: by the error's kind and the
// request that failed, or the service's own text where it gave one.

#include <QString>

#include <exception>

#include "core/api_error.h"

class AppLocalizations;

// The text for an error of the service client or of a reader of its answers, in order: a text of
// the request for that kind of failure ("Too many codes" for a sign-in code asked too often), the
// network text when no answer arrived, the service's own text, the request's own failure text,
// "Something went wrong".
QString errorText(const ApiError& error, const AppLocalizations& t);
// As above in the system's languages, as the service's failures are shown.
QString errorText(const ApiError& error);
// Any error: an ApiError as above; otherwise the error's text with its first "Exception: " removed.
QString errorText(const std::exception& error);
QString errorText(const std::exception_ptr& error);
// A text of an error that is not the service's, with its first "Exception: " removed.
QString errorText(const QString& text);
