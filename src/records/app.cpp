// The single instances of the records in app.h.
#include "records/app.h"

AppStateRecord AppState;
AppWindowsRecord AppWindows;
MainTimersRecord MainTimers;
MouseStateRecord MouseState;
OffsetDialogStateRecord OffsetDialogState;
ZoomBoxRecord ZoomBox;
PanelRepeatRecord PanelRepeat;
EditorLinkRecord EditorLink;
PumpStateRecord PumpState;
LogFileRecord LogFile;
WorkFileDialogHooksRecord WorkFileDialogHooks;
FileDialogStateRecord FileDialogState;
ControlPointEditRecord ControlPointEdit;
ThemeLibraryRecord ThemeLibrary;
// Filled through the function because a std::array at namespace scope would otherwise start as
// zeros, which as COLORREF values are black instead of white.
CustomColorsRecord CustomColors = white_custom_colors();
