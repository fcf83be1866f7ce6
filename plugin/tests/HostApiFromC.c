/* The host interface header must stay usable from C: this file is compiled as C with the project's
 * warnings, and fails the build when the header does not. */
#include "kelvane/FinaleHostApi.h"

typedef FinaleDialogProc CheckedDialogProc;
