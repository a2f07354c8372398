#include "tests/settings/settings_fixture.h"
