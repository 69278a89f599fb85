/* A test plug-in whose texts claim more length than they wrote, and a
 * companion case for the host's listing: the claims must not reach it. */
#include <string.h>

#include "tracemont_plugin.h"

TRACEMONT_PLUGIN_EXPORT int MaxOfFactors(void) { return 1; }

TRACEMONT_PLUGIN_EXPORT int Prepare(double uMin, double uMax, double vMin, double vMax,
                                    const double* u, const double* v, const double* w, int count,
                                    const double* params, int paramCount, double* record,
                                    int recordSize) {
  (void)uMin, (void)uMax, (void)vMin, (void)vMax, (void)u, (void)v, (void)w, (void)params,
      (void)paramCount, (void)count;
  if (recordSize < 1) return -2;
  record[0] = 1.0;
  return 1;
}

TRACEMONT_PLUGIN_EXPORT int FunctionTitle(char* buffer, int bufferSize) {
  if (!buffer || bufferSize < 5) return -1;
  memcpy(buffer, "liar", 5);
  return 200; /* wrote 4 */
}

TRACEMONT_PLUGIN_EXPORT int ParamInfo(int index, char* buffer, int bufferSize, double* value) {
  if (!buffer || bufferSize < 2 || index < 1 || index > 4) return -1;
  buffer[0] = 'K';
  buffer[1] = '\0';
  if (value) *value = index;
  return 90; /* wrote 1 */
}
