// The single instance of the record in nc_output.h.
#include "records/nc_output.h"

NcOutputStateRecord NcOutputState;
