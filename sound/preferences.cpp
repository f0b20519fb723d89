/*
 * Gives the preferences shared across the program their single definition.
 */
#include "sound/preferences.h"

Preferences current_preferences;
