// The single instances of the records in app_sounds.h.
#include "records/app_sounds.h"

SoundTableRecord SoundTable;
