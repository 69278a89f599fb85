/* A test library that is not a plug-in: it lacks Prepare. */
#include "tracemont_plugin.h"

TRACEMONT_PLUGIN_EXPORT int MaxOfFactors(void) { return 3; }
