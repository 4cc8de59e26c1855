// The single instances of the records in app.h.
#include "records/app.h"

AppStateRecord AppState;
AppWindowsRecord AppWindows;
MainTimersRecord MainTimers;
MouseStateRecord MouseState;
EditorLinkRecord EditorLink;
PumpStateRecord PumpState;
LogFileRecord LogFile;
WorkFileDialogHooksRecord WorkFileDialogHooks;
FileDialogStateRecord FileDialogState;
OffsetDialogStateRecord OffsetDialogState;
ControlPointEditRecord ControlPointEdit;
ThemeLibraryRecord ThemeLibrary;
