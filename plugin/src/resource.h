/* Resource ids of the kelvane plug-in, shared by kelvane.rc and the code that drives the dialog. */
#ifndef KELVANE_RESOURCE_H
#define KELVANE_RESOURCE_H

/* The options dialog. */
#define IDD_EXPORT_OPTIONS 101

/* Its controls; OK and Cancel are IDOK (1) and IDCANCEL (2). */
#define IDC_ABOUT 3
#define IDC_EXPORT_BEAMING 1005
#define IDC_COMMENTS 1006
#define IDC_STAFF_NUMBERS_AND_BARS 1007
#define IDC_DEBUG_INFO 1008
#define IDC_FONT_SIZE 1009
#define IDC_LINE_BREAKS 1010
#define IDC_LYRICS 1011
#define IDC_DY 1012

#endif /* KELVANE_RESOURCE_H */
