// The single instances of the records in run_reports.h.
#include "records/run_reports.h"

InterferenceLogRecord InterferenceLog;
RequiredLengthFileRecord RequiredLengthFile;
LimitReportRecord LimitReport;
