// The single instances of the records in nc_motion.h.
#include "records/nc_motion.h"

BlockParseScratchRecord BlockParseScratch;
CannedCycleRepeatRecord CannedCycleRepeat;
RapidProfileRecord RapidProfile;
