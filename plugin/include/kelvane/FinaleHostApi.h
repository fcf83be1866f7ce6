/*
 * The interface between the kelvane plug-in and the program that loads it (Finale, or a stand-in).
 *
 * The host program provides the nine Host* functions (on Windows exported by ordinal, elsewhere as
 * C symbols that the loader resolves) and, where there is no Win32, the six Win32 calls below.
 * The plug-in provides the six FinaleExtension* exports.
 *
 * Host records are packed and little-endian with 32-bit fields; they are described here by byte
 * offsets and sizes, never by structs, so that no compiler padding can move a field. The host owns
 * every record it hands out; the plug-in only reads them between loading and releasing a frame.
 *
 * Pointer width: the EntryFrame holds its entry array as a 32-bit value (offset 14). On 32-bit
 * Windows that is a pointer. On a 64-bit build the plug-in widens the 32-bit value to a pointer, so
 * a host must place every entry array below 4 GiB (for example with mmap and MAP_32BIT).
 */
#ifndef KELVANE_FINALE_HOST_API_H
#define KELVANE_FINALE_HOST_API_H

#include <stdint.h>

#ifdef _WIN32
/* windows.h first: commdlg.h relies on what it defines. */
#include <windows.h>

#include <commdlg.h>
#endif

/* Calling convention of the host functions, the exports and the dialog callback. */
#if defined(_WIN32)
#define FINALE_CALL __stdcall
#else
#define FINALE_CALL
#endif

/* Marks the symbols that cross the module boundary (host functions and exports). */
#if defined(_WIN32)
#define FINALE_SYMBOL
#else
#define FINALE_SYMBOL __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Win32 part: declared here only where <windows.h> does not exist. */
#ifndef _WIN32
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef unsigned int UINT;
typedef int BOOL;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef uintptr_t UINT_PTR;
typedef UINT_PTR(FINALE_CALL* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONHAND 0x00000010u
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONASTERISK 0x00000040u
#define IDOK 1
#define IDCANCEL 2

#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u

#define BST_UNCHECKED 0u
#define BST_CHECKED 1u

#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_LONGNAMES 0x00200000u

/* The save dialog's parameter block, fields in the Win32 order. */
typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;

/* Shows a message box owned by window; returns the id of the button pressed. */
FINALE_SYMBOL int FINALE_CALL MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);
/* Copies at most capacity - 1 characters of the window's title and a NUL; returns the length. */
FINALE_SYMBOL int FINALE_CALL GetWindowTextA(HWND window, LPSTR text, int capacity);
/* Copies at most capacity - 1 characters of a dialog control's text and a NUL; returns the length. */
FINALE_SYMBOL UINT FINALE_CALL GetDlgItemTextA(HWND dialog, int controlId, LPSTR text, int capacity);
/* Sets a dialog control's text (copied). */
FINALE_SYMBOL BOOL FINALE_CALL SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text);
/* Checks (BST_CHECKED) or clears (BST_UNCHECKED) a check box of a dialog. */
FINALE_SYMBOL BOOL FINALE_CALL CheckDlgButton(HWND dialog, int buttonId, UINT check);
/* Runs the save dialog; nonzero when a path was chosen into lpstrFile. */
FINALE_SYMBOL BOOL FINALE_CALL GetSaveFileNameA(LPOPENFILENAMEA parameters);
#endif /* !_WIN32 */

/* Size the plug-in passes as lStructSize: the Win32 block without its last three fields, 76 bytes on
   32-bit Windows and the platform's own size on 64-bit Windows, whose save dialog refuses any other. */
#ifdef _WIN32
#define FINALE_OPENFILENAME_SIZE ((DWORD)OPENFILENAME_SIZE_VERSION_400A)
#else
#define FINALE_OPENFILENAME_SIZE 76u
#endif

/* Constants of the host interface */

/* Interface version: FinaleExtensionVersion's result and the last argument of every host call. */
#define FINALE_INTERFACE_VERSION 0x05000005u
/* Resource id of the options dialog. */
#define FINALE_OPTIONS_DIALOG_ID 101

/* Record tags, read as characters from the most significant byte down. */
#define FINALE_TAG_MEASURE_SPEC 0x534F4D53u /* S,O,M,S */
#define FINALE_TAG_LYRIC_FIRST 0x65647665u  /* e,d,v,e: tried first */
#define FINALE_TAG_LYRIC_SECOND 0x65646368u /* e,d,c,h: tried second */
#define FINALE_TAG_LYRIC_THIRD 0x65647365u  /* e,d,s,e: tried third */
#define FINALE_TAG_TUPLET 0x65647470u       /* e,d,t,p: the tuplet that begins at an entry */

/* Host time units. */
#define FINALE_UNITS_PER_QUARTER 1024
#define FINALE_UNITS_PER_WHOLE 4096

/* ExportRegion: the region the host hands to FinaleExtensionInvoke. */
#define FINALE_REGION_FRAME_ARGUMENT 0 /* int16, passed as first argument of HostLoadFrame */
#define FINALE_REGION_FIRST_STAFF 2    /* int16 */
#define FINALE_REGION_FIRST_MEASURE 4  /* int16 */
#define FINALE_REGION_START_POSITION 6 /* int32, host units inside the first measure */
#define FINALE_REGION_UNUSED 10        /* int16 */
#define FINALE_REGION_LAST_STAFF 12    /* int16 */
#define FINALE_REGION_LAST_MEASURE 14  /* int16 */
#define FINALE_REGION_END_POSITION 16  /* int32, host units inside the last measure */
#define FINALE_REGION_SIZE 20

/* EntryFrame: what HostLoadFrame returns; only these two fields are read. */
#define FINALE_FRAME_ENTRIES 14 /* 32-bit address of the first Entry (below 4 GiB, see above) */
#define FINALE_FRAME_COUNT 18   /* int16, number of entries; 0 or less: none */
#define FINALE_FRAME_SIZE 20

/* Entry: one note, chord or rest; the frame's entries follow one another. */
#define FINALE_ENTRY_NUMBER 0     /* int32, the entry's own number */
#define FINALE_ENTRY_DURA 4       /* int16, notated duration */
#define FINALE_ENTRY_UNREAD 6     /* int16, not read */
#define FINALE_ENTRY_EF 8         /* uint32, entry flags */
#define FINALE_ENTRY_XEF 12       /* uint16, shown in debug comments only */
#define FINALE_ENTRY_NUM_NOTES 14 /* int16, EntryNote records in use */
#define FINALE_ENTRY_NOTES 16     /* FINALE_ENTRY_NOTE_CAPACITY EntryNote records */
#define FINALE_ENTRY_ELLDUR 136   /* int32, start position in the measure */
#define FINALE_ENTRY_ACTDUR 140   /* int32, played duration; 0 for a grace note */
#define FINALE_ENTRY_TAIL 144     /* int16, not read */
#define FINALE_ENTRY_SIZE 146
#define FINALE_ENTRY_NOTE_CAPACITY 12

/* Entry flags (ef). */
#define FINALE_EF_NOTE 0x40000000u            /* note entry; clear for a rest */
#define FINALE_EF_BEAM_START 0x00000800u      /* a beam group begins here */
#define FINALE_EF_SECONDARY_BREAK 0x00000400u /* a sub-group of the beam group begins here */
#define FINALE_EF_LYRIC 0x00100000u           /* a lyric is attached */
#define FINALE_EF_TUPLET_START 0x00080000u    /* a tuplet begins here (its definition: tag e,d,t,p) */

/* EntryNote: one note of an entry. */
#define FINALE_NOTE_TCD 0        /* int16, diatonic step from the key's tonic; 0 = tonic at middle C */
#define FINALE_NOTE_ALTERATION 2 /* int16, shown in debug comments only */
#define FINALE_NOTE_ID 4         /* int16, shown in debug comments only */
#define FINALE_NOTE_FLAG 6       /* uint32, note flags */
#define FINALE_NOTE_SIZE 10

/* Note flags. */
#define FINALE_NOTE_TIE_BEGIN 0x40000000u
#define FINALE_NOTE_TIE_END 0x20000000u

/* MeasureSpec (tag S,O,M,S); key: int16 measure number, int16 0. */
#define FINALE_MEASURE_SPEC_BEATS 4       /* int16, beats per measure */
#define FINALE_MEASURE_SPEC_BEAT_LENGTH 6 /* int16, host units per beat */
#define FINALE_MEASURE_SPEC_SIZE 24
#define FINALE_MEASURE_SPEC_KEY_SIZE 4
#define FINALE_MEASURE_SPEC_KEY_MEASURE 0 /* int16 measure number */
#define FINALE_MEASURE_SPEC_KEY_ZERO 2    /* int16, always 0 */

/* LyricAssignment (lyric tags); key: int32 entry number, int16 0. */
#define FINALE_LYRIC_TEXT_ID1 0 /* int16, first argument for HostLoadText */
#define FINALE_LYRIC_TEXT_ID2 2 /* int16, second argument for HostLoadText */
#define FINALE_LYRIC_ASSIGNMENT_SIZE 10
#define FINALE_LYRIC_KEY_SIZE 6
#define FINALE_LYRIC_KEY_ENTRY 0 /* int32 entry number */
#define FINALE_LYRIC_KEY_ZERO 4  /* int16, always 0 */
#define FINALE_LYRIC_TEXT_CAPACITY 256

/* TupletDefinition (tag e,d,t,p); key: int32 entry number, int16 0. The entries from this one on,
 * as far as their notated durations add up to the span, sound actual notes in the time of normal. */
#define FINALE_TUPLET_ACTUAL 0 /* int16 */
#define FINALE_TUPLET_NORMAL 2 /* int16 */
#define FINALE_TUPLET_SPAN 4   /* int32, host units of notated duration */
#define FINALE_TUPLET_SIZE 8
#define FINALE_TUPLET_KEY_SIZE 6
#define FINALE_TUPLET_KEY_ENTRY 0 /* int32 entry number */
#define FINALE_TUPLET_KEY_ZERO 4  /* int16, always 0 */

/* Command description record filled by FinaleExtensionEnumerate. */
#define FINALE_COMMAND_MENU_TEXT 0 /* 64-byte text: the menu entry */
#define FINALE_COMMAND_TEXT2 64    /* 64-byte text */
#define FINALE_COMMAND_TEXT3 128   /* 64-byte text */
#define FINALE_COMMAND_FIELD1 192  /* int16 */
#define FINALE_COMMAND_FIELD2 194  /* int16 */
#define FINALE_COMMAND_TEXT_SIZE 64
#define FINALE_COMMAND_SIZE 196

/* Options dialog callback: dialog window, message, command word (the message's first parameter)
 * and two arguments that are not used; returns 1 when it handled the message, otherwise 0. */
typedef int16_t(FINALE_CALL* FinaleDialogProc)(HWND dialog, UINT message, WPARAM command, LPARAM unused1,
                                               int32_t unused2);

/* The nine host functions (ordinal in brackets); version is FINALE_INTERFACE_VERSION. */

/* [15] Runs dialog resourceId modally through callback until the callback calls HostEndDialog. */
FINALE_SYMBOL void FINALE_CALL HostRunDialog(int16_t resourceId, FinaleDialogProc callback, HWND owner,
                                             int32_t one, int32_t zero, uint32_t version);
/* [16] Ends the dialog that HostRunDialog runs. */
FINALE_SYMBOL void FINALE_CALL HostEndDialog(HWND dialog, uint32_t version);
/* [2] Borrows the EntryFrame of one staff, measure and layer (0-3), or null; host-owned. */
FINALE_SYMBOL void* FINALE_CALL HostLoadFrame(int16_t regionArgument, int16_t staff, int16_t measure,
                                              int16_t layer, int32_t one, uint32_t version);
/* [4] Gives back what HostLoadFrame returned (null included); called once per HostLoadFrame. */
FINALE_SYMBOL void FINALE_CALL HostReleaseFrame(void* frame, uint32_t version);
/* [18] An opaque value for the staff, used only as HostKeyOfMeasure's second argument. */
FINALE_SYMBOL int32_t FINALE_CALL HostStaffContext(int16_t staff, int32_t zero, uint32_t version);
/* [33] The KeyCode in effect in measure (low byte signed accidentals, high byte 0 major, 1 minor). */
FINALE_SYMBOL int16_t FINALE_CALL HostKeyOfMeasure(int16_t measure, int32_t staffContext, int32_t one,
                                                   int32_t zero, uint32_t version);
/* [29] Chromatic key number (60 = middle C) of one EntryNote inside a host Entry, in keyCode. */
FINALE_SYMBOL int16_t FINALE_CALL HostNotePitch(const void* entryNote, int16_t keyCode, uint32_t version);
/* [9] Copies the record with tag and key into buffer (capacity in *size); nonzero when found. */
FINALE_SYMBOL int16_t FINALE_CALL HostLoadRecord(uint32_t tag, const void* key, void* buffer, int32_t* size,
                                                 uint32_t version);
/* [49] Copies the syllable (textId1, textId2) of lyric tag into buffer, NUL-terminated. */
FINALE_SYMBOL void FINALE_CALL HostLoadText(uint32_t tag, int16_t textId1, int16_t textId2, char* buffer,
                                            int32_t capacity, int32_t* zero, int32_t unused1, int32_t unused2,
                                            int32_t unused3, uint32_t version);

/* The six exports of the plug-in */

/* Fills the command description record (FINALE_COMMAND_SIZE bytes, host-owned) for index 0 and
 * returns 1; returns 0 for any other index. */
FINALE_SYMBOL int16_t FINALE_CALL FinaleExtensionEnumerate(void* unused, int16_t commandIndex,
                                                           void* commandDescription);
/* Returns 1: the menu entry is always enabled. */
FINALE_SYMBOL int16_t FINALE_CALL FinaleExtensionGetMenuStatus(void* unused);
/* Writes 0 to *value; returns 1. */
FINALE_SYMBOL int16_t FINALE_CALL FinaleExtensionInit(void* unused, int32_t* value);
/* Runs the export command on the ExportRegion regionA (or regionB when regionA is null); returns 0. */
FINALE_SYMBOL int16_t FINALE_CALL FinaleExtensionInvoke(HWND owner, void* unused, const void* regionA,
                                                        const void* regionB);
/* Does nothing. */
FINALE_SYMBOL void FINALE_CALL FinaleExtensionTerminate(void* unused);
/* Returns FINALE_INTERFACE_VERSION. */
FINALE_SYMBOL uint32_t FINALE_CALL FinaleExtensionVersion(void* unused);

/* Pointer types of the exports, for a host that looks them up at run time. */
typedef int16_t(FINALE_CALL* FinaleExtensionEnumerateFn)(void*, int16_t, void*);
typedef int16_t(FINALE_CALL* FinaleExtensionGetMenuStatusFn)(void*);
typedef int16_t(FINALE_CALL* FinaleExtensionInitFn)(void*, int32_t*);
typedef int16_t(FINALE_CALL* FinaleExtensionInvokeFn)(HWND, void*, const void*, const void*);
typedef void(FINALE_CALL* FinaleExtensionTerminateFn)(void*);
typedef uint32_t(FINALE_CALL* FinaleExtensionVersionFn)(void*);

#ifdef __cplusplus
}
#endif

#endif /* KELVANE_FINALE_HOST_API_H */
