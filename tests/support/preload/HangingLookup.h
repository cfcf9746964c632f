// The test side of the hanging-lookup library (preload/hanging_lookup.cpp): names under
// ".hang.test" hang in getaddrinfo until released. Test programs that link the library get these.
#pragma once

extern "C" {
int skyvolt_hanging_lookups();
bool skyvolt_wait_for_hanging_lookups(int count, int seconds);
void skyvolt_release_hanging_lookups();
}
