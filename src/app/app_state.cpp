/*
 * Gives the shell's shared records their single definitions; they are plain globals that start
 * with the defaults of their types.
 */
#include "app/app_state.h"

AppStateRecord AppState;
AppWindowsRecord AppWindows;
CommandLineRequestRecord CommandLineRequest;
NcSelectionRecord NcSelection;
SoundTableRecord SoundTable;
SpecifiedPointRecord SpecifiedPoint{};
StrokeBufferRecord StrokeBuffer;
SyncMappingRecord SyncMapping;
MainTimersRecord MainTimers;
MouseStateRecord MouseState;
BlockSkipSwitchesRecord BlockSkipSwitches;
EditorLinkRecord EditorLink;
