#include "records/workfile.h"

DmfStreamRecord DmfStream;
WorkFileNamesRecord WorkFileNames;
OpenDialogModeRecord OpenDialogMode;
WorkSaveRecord WorkSave;
