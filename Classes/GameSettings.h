// The game's settings: outside addresses and similar values, with their built-in defaults.
#pragma once

/// Declares every setting key with its default; call before loading settings.ini or --set.
void declareSettings();
