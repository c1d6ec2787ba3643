/**@file   tracefile.h
 * @brief  trace files of the working directory that never stop a run
 *
 * A trace file that cannot be created (read-only working directory, say) is announced once through
 * SCIP's warning channel; writes to and closing of a file that did not open are skipped.
 */

#ifndef SLOTSOLVE_TRACEFILE_H
#define SLOTSOLVE_TRACEFILE_H

#include <cstdarg>
#include <cstdio>

#include "scipapi.h"

/** opens a trace file; NULL, after one warning, when it cannot be opened */
static inline FILE* slotTraceOpen(SCIP* scip, const char* name, const char* mode)
{
   FILE* file = fopen(name, mode);
   if( file == NULL )
      SCIPwarningMessage(scip, "cannot open trace file <%s> - going on without it\n", name);
   return file;
}

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
static inline void slotTracef(FILE* file, const char* format, ...)
{
   va_list ap;

   if( file == NULL )
      return;
   va_start(ap, format);
   vfprintf(file, format, ap);
   va_end(ap);
}

static inline void slotTraceClose(FILE** file)
{
   if( *file != NULL )
      fclose(*file);
   *file = NULL;
}

#endif
