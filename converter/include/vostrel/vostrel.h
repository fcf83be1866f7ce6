/* Public interface of the vostrel library: converts one MuseData file into one GUIDO Music Notation file. */
#ifndef VOSTREL_VOSTREL_H
#define VOSTREL_VOSTREL_H

#if defined(_WIN32)
#if defined(VOSTREL_BUILDING)
#define VOSTREL_API __declspec(dllexport)
#else
#define VOSTREL_API __declspec(dllimport)
#endif
#else
#define VOSTREL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Runs one conversion. argv holds argc strings: a program name (skipped), options without a leading dash
   (oFILE, bs/bm/ba/bn, pt+/pt-, pm+/pm-, s+/s-, w+/w-), and last the MuseData input path. Every progress
   text and message of the run goes to the file logPath, which is created or emptied. The strings are
   only read, and only during the call. Returns 0 when the GUIDO file was written completely, -1 on every
   failure (also when the log cannot be opened; then nothing is converted). Options persist from one
   call to the next; not re-entrant: one call at a time per process. */
VOSTREL_API int vostrun(int argc, char* const argv[], const char* logPath);

#ifdef __cplusplus
}
#endif

#endif
