#include "records/window.h"

SyncMemoryRecord SyncMemory;
DeferredMessagesRecord DeferredMessages;
UiFontRecord UiFont;
PickStateRecord PickState;
