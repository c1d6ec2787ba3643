/**@file   tracefile.h
 * @brief  trace files of the working directory that never stop a run
 *
 * A trace file that cannot be created (read-only working directory, say) is announced once through
 * SCIP's warning channel; writes to and closing of a file that did not open are skipped.
 */

#ifndef SLOTSOLVE_TRACEFILE_H
#define SLOTSOLVE_TRACEFILE_H

#include <charconv>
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

/** writes a text as it stands; the per-item logs of large problems avoid printf's format parsing */
static inline void slotTracePuts(FILE* file, const char* text)
{
   if( file != NULL )
      fputs(text, file);
}

/** writes an int as "%d" would */
static inline void slotTraceInt(FILE* file, int value)
{
   char buf[16];
   std::to_chars_result res;

   if( file == NULL )
      return;
   res = std::to_chars(buf, buf + sizeof(buf), value);
   fwrite(buf, 1, (size_t)(res.ptr - buf), file);
}

/** writes a real as "%f" would (six decimals), without printf's format parsing */
static inline void slotTraceReal(FILE* file, double value)
{
   char buf[400];
   std::to_chars_result res;

   if( file == NULL )
      return;
   res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 6);
   if( res.ec != std::errc() )
   {
      fprintf(file, "%f", value);
      return;
   }
   fwrite(buf, 1, (size_t)(res.ptr - buf), file);
}

static inline void slotTraceClose(FILE** file)
{
   if( *file != NULL )
      fclose(*file);
   *file = NULL;
}

#endif
