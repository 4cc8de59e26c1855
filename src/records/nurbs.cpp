// The single instance of the record in nurbs.h.
#include "records/nurbs.h"

NurbsCurveRecord NurbsCurve;
