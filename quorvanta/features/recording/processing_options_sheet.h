#pragma once
// The processing-options question as other features ask it before an upload: the remembered
// options, or the sheet.

#include "features/recording/processing_options.h"
