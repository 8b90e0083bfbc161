#pragma once
// What the User Settings box shows of the settings.
#include "config/settings.h"
#include "console/console.h"

ShownSettings shownsettings(const Settings &settings);
