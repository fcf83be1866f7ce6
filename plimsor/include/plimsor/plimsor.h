#ifndef PLIMSOR_PLIMSOR_H
#define PLIMSOR_PLIMSOR_H

#if defined(_WIN32)
#if defined(PLIMSOR_BUILDING)
#define PLIMSOR_API __declspec(dllexport)
#else
#define PLIMSOR_API __declspec(dllimport)
#endif
#else
#define PLIMSOR_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Converts the Standard MIDI File `input` into the GUIDO file `output`, with the settings read from
   the INI file `ini` (defaults when it does not exist). Returns nonzero on success; on failure returns 0,
   says why on standard error and leaves no output file behind. The paths stay owned by the caller. */
PLIMSOR_API int plimsor(const char* ini, const char* input, const char* output);

/* The library's version as one number (major * 100 + minor). */
PLIMSOR_API int plimsorVerInt(void);

#ifdef __cplusplus
}
#endif

#endif
