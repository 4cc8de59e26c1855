// The single instances of the records in window.h.
#include "records/window.h"

SyncMemoryRecord SyncMemory;
DeferredMessagesRecord DeferredMessages;
PrintSetupRecord PrintSetup;
UiFontRecord UiFont;
PickStateRecord PickState;
