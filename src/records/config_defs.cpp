// The single instances of the records in config_defs.h.
#include "records/config_defs.h"

DefinitionFilesRecord DefinitionFiles;
ControllerDefRecord ControllerDef;
AxisMappingRecord AxisMapping;
WaitMCodeListRecord WaitMCodeList;
ToolOffsetMemoryRecord ToolOffsetMemory;
ReferencePointsRecord ReferencePoints;
MachineDefRecord MachineDef;
